/*
 * Builds the level screen's objects, stores them on the scene and wires the buttons to their
 * handlers. Small helpers create, name and place one object in s.Screen; the make functions choose
 * sizes and positions, many as fractions of the screen. Some positions are taken from objects made
 * earlier, so makeBarAndQuestion must run before makeCounter and makeBackText, which read s.Bar.
 * DeviceC needs the side icons and tweetB to exist, as it changes them for Android.
 */
#include "level/screen_layout.hpp"

#include "level/answer_row.hpp"
#include "level/hints.hpp"
#include "level/row_reset.hpp"
#include "level/saved_values.hpp"
#include "level/screen_places.hpp"
#include "level/screen_texts.hpp"

namespace level {

namespace {
// Tile columns as fractions of the screen width, 0.12 apart; the next step, 0.92, is where the
// erase and hint buttons stand in the same two rows.
constexpr double kTileX[7] = {0.08, 0.2, 0.32, 0.44, 0.56, 0.68, 0.8};
constexpr double kUpperRowY = 0.76, kLowerRowY = 0.84;

const engine::Screen& sc(const LevelScene& s) {
    return s.screen();
}

// The wrapped, centred style of the question and the overlay texts.
engine::TextStyle wrapped(const LevelScene& s) {
    return {std::string(KeepFont), 14, sc(s).width};
}
engine::TextStyle oneLine(double size) {
    return {std::string(KeepFont), size, 0};
}

std::shared_ptr<engine::Image> image(LevelScene& s, const char* name, const char* file, double w,
                                     double h, double x, double y) {
    auto img = s.rt.newImage(s.Screen.get(), file, w, h);
    img->setName(name);
    img->setPosition(x, y);
    return img;
}

std::shared_ptr<engine::Text> text(LevelScene& s, const std::string& name, std::string_view content,
                                   engine::TextStyle style, double x, double y) {
    auto t = s.rt.newText(s.Screen.get(), std::string(content), std::move(style));
    t->setName(name);
    t->setPosition(x, y);
    return t;
}

std::shared_ptr<engine::Button> button(LevelScene& s, const std::string& name, const char* normal,
                                       const char* pressed, double w, double h, double x, double y,
                                       std::function<void()> onPress, std::string label = "") {
    engine::ButtonSpec spec;
    spec.normalFile = normal;
    spec.pressedFile = pressed;
    spec.width = w;
    spec.height = h;
    spec.label = std::move(label);
    spec.labelStyle = oneLine(18);
    spec.onPress = std::move(onPress);
    auto b = s.rt.newButton(s.Screen.get(), spec);
    b->setName(name);
    b->setPosition(x, y);
    return b;
}
}  // namespace

void makeBackground(LevelScene& s) {
    s.BG = image(s, "BG", "bk.png", 390, 590, sc(s).width / 2, sc(s).height / 2);
}

void makeSideIcons(LevelScene& s) {
    const auto& c = sc(s);
    auto icon = [&](const char* name, const char* file, Point at) {
        return image(s, name, file, kSideIconSize, kSideIconSize, at.x, at.y);
    };
    s.Vid = icon("Vid", "video.png", videoIconPlace(c));
    s.CoinS = icon("CoinS", "coinstore.png", coinStoreIconPlace(c));
    // Takes the place for platforms other than Android; DeviceC changes its height there.
    s.IG = icon("IG", "instagram.png", socialIconPlace(c, false));
}

void makeOverlayParts(LevelScene& s) {
    const auto& c = sc(s);
    // The dimming rectangle joins the group only when an overlay first opens; until then it
    // belongs to nothing and shows nothing.
    s.Dim = engine::Rect::make(390, 590, {0, 0, 0});
    s.Dim->setName("Dim");
    s.Dim->setPosition(c.width / 2, c.height / 2);
    s.Dim->setOpacity(0);

    // The panels come before their texts because the texts take their positions from them. Both
    // panels share one spot, and opacity decides which of them shows.
    s.Panel = image(s, "Panel", "back.png", 250, 110, c.width / 2, c.height / 2);
    s.Cblack = image(s, "Cblack", "back.png", 250, 110, c.width / 2, c.height / 2);
    s.text4 = text(s, "text4", Words[4], wrapped(s), s.Panel->x(), s.Panel->y() - 25);
    s.text3 = text(s, "text3", Words[3], wrapped(s), s.Panel->x(), s.Panel->y() - 25);
    s.text5 = text(s, "text5", Words[1], wrapped(s), s.Cblack->x(), s.Cblack->y() - 25);
    s.text6 = text(s, "text6", Words[5], wrapped(s), s.Cblack->x(), s.Cblack->y());
    for (const engine::ObjectPtr& o :
         std::vector<engine::ObjectPtr>{s.Panel, s.Cblack, s.text4, s.text3, s.text5, s.text6}) {
        o->setOpacity(0);
    }
}

void makeBarAndQuestion(LevelScene& s) {
    const auto& c = sc(s);
    s.Bar = image(s, "Bar", "bar.png", 390, 50, c.width / 2, c.originY + 15);
    const Point at = questionPlace(c);
    s.Quest = text(s, "Quest", s.record->QuestWord, questionStyle(c), at.x, at.y);
    s.LvlText = text(s, "LvlText", "Level " + std::to_string(s.record->LevelNum), oneLine(14),
                     s.Bar->x(), s.Bar->y() + 2);
}

void makeSlots(LevelScene& s) {
    const auto& c = sc(s);
    const LevelRecord& r = *s.record;
    // Slots count from 1 and SlotX from 0, so slot 1 takes SlotX[0]. A position of 0.5 on a screen
    // 320 wide puts the slot at x = 160. SlotX needs at least N() entries.
    for (int k = 1; k <= s.N(); ++k) {
        s.slot[k] = image(s, ("slot" + std::to_string(k)).c_str(), "box.png", r.BoxSize, r.BoxSize,
                          r.SlotX[k - 1] * c.width, 0.6 * c.height);
    }
}

void makeCounter(LevelScene& s) {
    const auto& c = sc(s);
    s.Coin = image(s, "Coin", "coin.png", 20, 20, 0.95 * c.width, s.Bar->y());
    s.CoinText = text(s, "CoinText", numberText(savedNumber(s.globals.money)), oneLine(14),
                      0.91 * c.width, s.Bar->y() + 2);
    s.CoinText->setAnchor(1, 0.5);  // a longer balance grows to the left
}

void makeBackText(LevelScene& s) {
    const auto& c = sc(s);
    // Created at x = 0 because its width is known only once the text exists. A width of 50 then
    // gives x = originX + 34, with the left edge at originX + 9.
    s.BackText = text(s, "BackText", "< Back", oneLine(14), 0, s.Bar->y() + 2);
    // Its left edge stands 0.18 of its own width in from the screen's left edge.
    s.BackText->setX(c.originX + 0.68 * s.BackText->width());
}

void makeControls(LevelScene& s) {
    const auto& c = sc(s);
    s.EraseB = button(s, "EraseB", "wrong.png", "wrong2.png", 35, 35, 0.92 * c.width,
                      kUpperRowY * c.height, s.handler(Eraseit));
    s.HintB = button(s, "HintB", "resume1.png", "resume2.png", 32, 35, 0.92 * c.width,
                     kLowerRowY * c.height, s.handler(AskHint), "?");
    // Sits at the upper right corner of the hint button, so HintB has to be made first.
    s.Badge = image(s, "Badge", "notification.png", 15, 15, s.HintB->x() + 15, s.HintB->y() - 15);
    // Tiles 1 to 7 fill the upper row, 8 to 14 the lower. Tile 8 gives (8 - 1) % 7 = 0, the first
    // column, and takes Letters[7], so the pool must hold 14 letters. The handler copies t, so
    // each button picks its own tile.
    for (int t = 1; t <= 14; ++t) {
        const bool upper = t <= 7;
        s.tile[t] =
            button(s, "tile" + std::to_string(t), "resume1.png", "resume2.png", 32, 35,
                   kTileX[(t - 1) % 7] * c.width, (upper ? kUpperRowY : kLowerRowY) * c.height,
                   s.handler([t](LevelScene& scene) { pick(scene, t); }),
                   std::string(1, s.record->Letters[t - 1]));
    }
}

void DeviceC(LevelScene& s) {
    if (s.environment != "Android") return;
    const auto& c = sc(s);
    // Opacity 0 hides the two objects without removing them from the screen. For IG only the
    // height changes; its x stays as makeSideIcons set it.
    s.CoinS->setOpacity(0);
    s.tweetB->setOpacity(0);
    s.IG->setY(socialIconPlace(c, true).y);
}

}  // namespace level
