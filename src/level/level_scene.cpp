/*
 * Gives one level build its starting row state and the means by which its screen's controls and
 * timers call back into it. Callbacks come in two kinds: those from handler and touchHandler hold
 * the build weakly and go quiet once it is gone, while those from then hold it strongly until they
 * are released. Both rely on the build being owned by a shared_ptr, so none can be made in the
 * constructor.
 */
#include "level/level_scene.hpp"

#include "level/saved_values.hpp"

namespace level {

LevelScene::LevelScene(engine::Runtime& rt_, app::AppGlobals& globals_,
                       std::shared_ptr<const LevelRecord> record_,
                       std::shared_ptr<LevelModules> modules_)
    : rt(rt_), globals(globals_), record(std::move(record_)), modules(std::move(modules_)) {
    // One entry more than there are slots, so that slot k is at index k: a five-letter answer
    // gives six entries, 0 to 5.
    nextw.assign(N() + 1, false);
    slot.resize(N() + 1);
    letter.resize(N() + 1);
    clue.resize(N() + 1);
    // Tiles 1 to 14, with entry 0 unused; the count does not depend on the answer's length.
    tile.resize(15);
}

void LevelScene::showBalance() {
    if (CoinText) CoinText->setText(numberText(savedNumber(globals.money)));
}

void LevelScene::openInput() {
    if (!solved && !resetting) inputOn = true;
}

// The lowest flagged slot wins. A started row with no flag set also gives 0, so 0 alone does not
// prove the level solved.
int LevelScene::cursor() const {
    if (solved) return 0;
    if (!started) return 1;
    for (int k = 2; k <= N(); ++k) {
        if (nextw[k]) return k;
    }
    return 0;
}

nlohmann::json LevelScene::rowState() const {
    nlohmann::json flags = nlohmann::json::array();
    for (int k = 1; k <= N(); ++k) flags.push_back(k >= 2 && nextw[k]);
    return {{"inputOn", inputOn}, {"rightup", rightup}, {"wrongup", wrongup},
            {"started", started}, {"cursor", cursor()}, {"nextw", flags}};
}

std::shared_ptr<engine::Button> LevelScene::overlayButton(const char* name, const char* normal,
                                                          const char* pressed, double w, double h,
                                                          double x, double y, Step onRelease) {
    engine::ButtonSpec spec;
    spec.normalFile = normal;
    spec.pressedFile = pressed;
    spec.width = w;
    spec.height = h;
    spec.onRelease = handler(std::move(onRelease));
    // The button goes into the Screen group, which must therefore be set before an overlay opens.
    auto b = rt.newButton(Screen.get(), spec);
    b->setName(name);
    b->setPosition(x, y);
    return b;
}

std::shared_ptr<engine::Button> LevelScene::closeButton(const char* name, Step onRelease) {
    const engine::Screen& sc = screen();
    // Placed from the screen's middle: on a 320 x 480 screen it stands at (40, 190).
    auto b = overlayButton(name, "x.png", "x2.png", 25, 25, sc.width / 2 - 120, sc.height / 2 - 50,
                           std::move(onRelease));
    b->shortcut = engine::Key::Escape;
    return b;
}

std::function<void()> LevelScene::handler(Step fn) {
    std::weak_ptr<LevelScene> weak = weak_from_this();
    return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock()) fn(*s);
    };
}

std::function<void(const engine::TouchEvent&)> LevelScene::touchHandler(Step fn) {
    std::weak_ptr<LevelScene> weak = weak_from_this();
    return [weak, fn = std::move(fn)](const engine::TouchEvent&) {
        if (auto s = weak.lock()) fn(*s);
    };
}

void LevelScene::after(double ms, Step fn) {
    rt.after(ms, then(std::move(fn)));
}

std::function<void()> LevelScene::then(Step fn) {
    // shared_from_this throws if no shared_ptr owns the build, where handler would just give a
    // callback that does nothing.
    return [self = shared_from_this(), fn = std::move(fn)] { fn(*self); };
}

}  // namespace level
