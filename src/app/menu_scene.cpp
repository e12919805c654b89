/*
 * Builds the menu scene in a callback registered with the scene manager, and picks the level it
 * leads to. The status text and the Play button both get their level from one search over the
 * registered scene names, so a level counts only as a scene named "game" plus a number. The text
 * is fixed when the scene is built, while the button searches again on release.
 */
#include "app/menu_scene.hpp"

#include <climits>
#include <cmath>

namespace app {

namespace {
const char* kFont = "KeepCalm-Medium";

int levelNumber(const std::string& scene) {
    if (scene.rfind("game", 0) != 0 || scene.size() == 4) return -1;
    int n = 0;
    for (size_t i = 4; i < scene.size(); ++i) {
        // Tested before the multiply, so n never passes 1000009 and cannot overflow; "game12"
        // gives 12, "game1x" gives -1.
        if (scene[i] < '0' || scene[i] > '9' || n > 100000) return -1;
        n = n * 10 + (scene[i] - '0');
    }
    return n;
}
}  // namespace

std::string levelSceneFor(const engine::SceneManager& scenes, double savedLevel) {
    // NaN and infinities count as level 1. A fraction leads to the next whole level: 2.5 skips
    // game2 and takes game3.
    double want = std::isfinite(savedLevel) ? std::max(1.0, savedLevel) : 1.0;
    int best = INT_MAX;
    for (const auto& name : scenes.names()) {
        int n = levelNumber(name);
        if (n >= 1 && n >= want && n < best) best = n;
    }
    return best == INT_MAX ? "" : "game" + std::to_string(best);
}

void registerMenuScene(engine::Runtime& rt, AppGlobals& g) {
    // The callback keeps references, so rt and g must outlive it.
    rt.scenes().add("menu2", [&rt, &g] {
        const engine::Screen& s = rt.screen();
        auto screen = engine::Group::make();
        for (const auto& t : {g.money, g.hint, g.lvlc, g.over1}) defaultMoney(t);

        auto bg = rt.newImage(screen.get(), "menubg.png", 390, 590);
        bg->setName("MenuBG");
        bg->setPosition(s.width / 2, s.height / 2);

        auto title = rt.newText(screen.get(), "Galdren\nQuiz", {kFont, 40, s.width});
        title->setName("Title");
        title->setPosition(s.width / 2, s.height * 0.28);
        title->setTint({250, 236, 200});

        std::string target = levelSceneFor(rt.scenes(), moneyValue(g.lvlc, 1));
        bool allSolved = target.empty();
        // Cuts off "game", which a non-empty target always starts with.
        std::string status = allSolved ? "Every level is solved!" : "Level " + target.substr(4);
        auto where = rt.newText(screen.get(), status, {kFont, 16, 0});
        where->setName("MenuStatus");
        where->setPosition(s.width / 2, s.height * 0.5);
        where->setTint({250, 236, 200});

        engine::ButtonSpec play;
        play.normalFile = "play.png";
        play.pressedFile = "play2.png";
        play.width = 160;
        play.height = 50;
        play.label = allSolved ? "Play again" : "Play";
        play.labelStyle = {kFont, 20, 0};
        play.onRelease = [&rt, &g] {
            g.Click.play();
            std::string next = levelSceneFor(rt.scenes(), moneyValue(g.lvlc, 1));
            // With no level scenes at all this stays empty too, and Play only clicks.
            if (next.empty()) next = levelSceneFor(rt.scenes(), 1);
            if (!next.empty()) rt.scenes().go(next, engine::Effect::FromRight);
        };
        auto button = rt.newButton(screen.get(), play);
        button->setName("PlayB");
        button->setPosition(s.width / 2, s.height * 0.65);
        return screen;
    });
}

}  // namespace app
