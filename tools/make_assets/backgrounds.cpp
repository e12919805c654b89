/*
 * Paints the large backdrops as layers of fills on a canvas, a vertical gradient first and the
 * details over it. Later fills cover earlier ones, so the order of calls is the order of depth.
 * Sizes come from the canvas in content units, but the menu's stars and ridges also use fixed
 * coordinates that have to fit its width and height.
 */
#include <cstdint>
#include <random>
#include <vector>

#include "drawings.hpp"
#include "palette.hpp"

namespace assets {
namespace {

// The outermost pixel centres lie half a pixel inside this rim, just where the edge ramp reaches
// full coverage, so a background keeps no faded border.
Shape whole(const Canvas& c) {
    return roundRect(0, 0, static_cast<float>(c.width()), static_cast<float>(c.height()), 0);
}

Paint vertical(const Canvas& c, Color top, Color bottom) {
    return Paint::linear({0, 0}, top, {0, static_cast<float>(c.height())}, bottom);
}

// Positions must not depend on the scale, so scattering uses a fixed seed and the raw engine
// output (the standard distributions differ between library implementations).
class Scatter {
  public:
    explicit Scatter(std::uint32_t seed) : engine_(seed) {}
    float next(float lo, float hi) {
        // The top 24 bits fit a float exactly, so the fraction runs from 0 to just under 1:
        // 0x800000 / 16777216 = 0.5 gives the middle of lo..hi.
        return lo + (hi - lo) * static_cast<float>(engine_() >> 8) / 16777216.0f;
    }

  private:
    std::mt19937 engine_;
};

// A ridge line across the full width, closed along the bottom edge.
Shape ridge(const Canvas& c, std::vector<Vec2> peaks) {
    const auto w = static_cast<float>(c.width());
    const auto h = static_cast<float>(c.height());
    // Both added corners lie one unit outside the canvas, which keeps the soft bottom edge out of
    // the picture. Peaks must run from left to right.
    peaks.insert(peaks.begin(), Vec2{-1, h + 1});
    peaks.push_back({w + 1, h + 1});
    return polygon(std::move(peaks));
}

}  // namespace

void drawLevelBackground(Canvas& c) {
    c.fill(whole(c), vertical(c, palette::kParchmentLight, palette::kParchmentDeep));
    // A faint lattice of small diamonds: texture without competing with the question text.
    const Color mark = withAlpha(palette::kWoodDark, 0.07f);
    constexpr float kStep = 26;
    int row = 0;
    for (float y = kStep / 2; y < static_cast<float>(c.height()); y += kStep, ++row) {
        const float shift = row % 2 == 0 ? 0 : kStep / 2;
        // Rows sit at y = 13, 39, 65 and start in turn at x = 0 and 13. Going one step past the
        // width still draws a diamond that the right edge cuts.
        for (float x = shift; x < static_cast<float>(c.width()) + kStep; x += kStep) {
            c.fill(polygon({{x, y - 3}, {x + 2.5f, y}, {x, y + 3}, {x - 2.5f, y}}), mark);
        }
    }
}

void drawMenuBackground(Canvas& c) {
    const auto w = static_cast<float>(c.width());
    const auto h = static_cast<float>(c.height());
    c.fill(whole(c), vertical(c, rgb(0x283058), rgb(0x7a5a8c)));
    // Ember glow rising from behind the mountains.
    c.fill(roundRect(0, h * 0.45f, w, h * 0.55f, 0),
           Paint::linear({0, h * 0.45f}, withAlpha(rgb(0xf2a86a), 0), {0, h * 0.72f},
                         withAlpha(rgb(0xf6c08a), 0.9f)));

    Scatter scatter(7);
    for (int i = 0; i < 42; ++i) {
        // Braces evaluate left to right, so x is drawn before y. An extra or reordered draw would
        // move the stars that follow.
        const Vec2 at{scatter.next(6, w - 6), scatter.next(6, h * 0.5f)};
        const float r = scatter.next(0.6f, 1.5f);
        c.fill(circle(at, r), withAlpha(palette::kCream, scatter.next(0.5f, 0.95f)));
    }
    for (Vec2 at : {Vec2{70, 70}, Vec2{318, 128}, Vec2{210, 40}}) {
        c.fill(circle(at, 7), withAlpha(palette::kGoldLight, 0.18f), 6);
        c.fill(grown(star(at, 4.5f, 1.8f, 4), 0.3f), palette::kGoldLight);
    }
    // With softness 14 the glow fades from radius 17 to 31, so it is at full strength right at the
    // disc's rim.
    c.fill(circle({300, 62}, 24), withAlpha(palette::kCream, 0.15f), 14);
    c.fill(circle({300, 62}, 17), rgb(0xfbeed4));

    // The ridges go from far to near, each lower and darker than the one before.
    c.fill(
        ridge(c, {{0, 420}, {60, 360}, {105, 395}, {170, 318}, {240, 392}, {300, 345}, {390, 402}}),
        rgb(0x8a6a98));
    c.fill(
        ridge(c, {{0, 470}, {45, 438}, {120, 482}, {210, 420}, {280, 468}, {340, 440}, {390, 458}}),
        rgb(0x5e4a70));
    c.fill(ridge(c, {{0, 530}, {90, 508}, {200, 536}, {300, 512}, {390, 528}}), rgb(0x3e3150));
}

void drawTopBar(Canvas& c) {
    const auto w = static_cast<float>(c.width());
    const auto h = static_cast<float>(c.height());
    c.fill(whole(c), vertical(c, lighter(palette::kWood, 0.12f), palette::kWood));
    c.fill(roundRect(0, 0, w, 1.5f, 0), withAlpha(palette::kCream, 0.5f));
    c.fill(roundRect(0, h - 2, w, 2, 0), darker(palette::kWood, 0.3f));
}

void drawPanel(Canvas& c) {
    const auto w = static_cast<float>(c.width());
    const auto h = static_cast<float>(c.height());
    c.fill(roundRect(0.5f, 0.5f, w - 1, h - 1, 14), palette::kWoodDark);
    // Inset and radius both change by 3, so the corners stay concentric and the frame evenly wide.
    c.fill(roundRect(3.5f, 3.5f, w - 7, h - 7, 11),
           vertical(c, palette::kParchmentLight, palette::kParchment));
    c.fill(outline(roundRect(7, 7, w - 14, h - 14, 8), 1), withAlpha(palette::kWood, 0.6f));
}

}  // namespace assets
