#include <string_view>

#include "button_faces.hpp"
#include "drawings.hpp"
#include "label_font.hpp"
#include "palette.hpp"

namespace assets {
namespace {

constexpr float kLabelSize = 18;  // as large as the letters on the tiles

void labelledPill(Canvas& c, Color base, std::string_view label, bool pressed) {
    const float radius = (static_cast<float>(c.height()) - 4) / 2;
    const Vec2 centre = raisedFace(c, radius, base, darker(base, 0.35f), pressed);
    // A one-unit drop under the letters keeps a light label readable on a mid-tone pill.
    drawLabel(c, label, centre + Vec2{0, 1}, kLabelSize, withAlpha(darker(base, 0.5f), 0.6f));
    drawLabel(c, label, centre, kLabelSize, glyphColor());
}

}  // namespace

void drawSlotBox(Canvas& c) {
    // Kept near-neutral: the game multiplies a tint over it, and only a light face shows the
    // tint true.
    const auto w = static_cast<float>(c.width());
    const auto h = static_cast<float>(c.height());
    c.fill(roundRect(0.5f, 0.5f, w - 1, h - 1, 3.5f), rgb(0x9c958c));
    c.fill(roundRect(2, 2, w - 4, h - 4, 2),
           Paint::linear({0, 2}, rgb(0xffffff), {0, h - 2}, rgb(0xeeeceb)));
}

void drawLetterTile(Canvas& c, bool pressed) {
    raisedFace(c, 6, palette::kParchmentLight, palette::kParchmentDeep, pressed);
}

void drawRevealButton(Canvas& c, bool pressed) {
    labelledPill(c, palette::kEmber, "REVEAL", pressed);
}

void drawBuyButton(Canvas& c) {
    labelledPill(c, palette::kGreen, "BUY", false);
}

void drawWatchButton(Canvas& c) {
    labelledPill(c, palette::kBlue, "WATCH", false);
}

void drawPlayButton(Canvas& c, bool pressed) {
    const float radius = (static_cast<float>(c.height()) - 4) / 2;
    raisedFace(c, radius, palette::kGold, palette::kGoldDark, pressed);
}

}  // namespace assets
