#include "level/win_sequence.hpp"

#include "level/saved_values.hpp"
#include "level/screen_texts.hpp"

namespace level {

namespace {
constexpr double kStepMs = 1000;
constexpr double kFadeMs = 500;

void fadeIn(LevelScene& s, const engine::ObjectPtr& o) {
    s.rt.transition(o, {{engine::Prop::Opacity, 1}}, kFadeMs);
}

void WinIn(LevelScene& s) {
    fadeIn(s, s.WinPlus);
    fadeIn(s, s.WinCoin);
}

void GoNext(LevelScene& s) {
    if (s.upTextOn) s.rt.removeFrameListener(s.upTextListener);
    s.upTextOn = false;
    s.rt.scenes().go(s.record->NextScene, engine::Effect::FromRight);
    s.WinSFX.pause();
    storeNumber(s.globals.hint, 0);
    storeNumber(s.globals.lvlc, s.record->NextLevel);
}

void CommIn(LevelScene& s) {
    const engine::Screen& sc = s.screen();
    s.Comm = s.rt.newText(s.Screen.get(), s.praise, {std::string(KeepFont), 40, sc.width});
    s.Comm->setName("Comm");
    s.Comm->setPosition(sc.width / 2, s.slot[1]->y() + 65);
    s.Comm->setOpacity(0);
    fadeIn(s, s.Comm);
    storeNumber(s.globals.hint, 0);
    s.after(kStepMs, GoNext);
}
}  // namespace

void Blockit(LevelScene& s) {
    s.MoreCoins = true;
    s.VidF = true;
    s.IGPage = true;
    *s.tweetIt = true;
}

void CheckWin(LevelScene& s) {
    if (s.rightup < s.N()) return;
    s.started = false;
    s.inputOn = false;
    s.solved = true;
    Blockit(s);

    // A flag of 0 pays 10 coins, 1 pays nothing but still shows "+ 0"; any other value pays
    // and shows nothing, and the win sound stays silent.
    const double flag = savedNumber(s.globals.over1, -1);
    if (flag == 0 || flag == 1) {
        const engine::Screen& sc = s.screen();
        s.WinCoin = s.rt.newImage(s.Screen.get(), "coin.png", 50, 50);
        s.WinCoin->setName("WinCoin");
        s.WinCoin->setPosition(0.4 * sc.width, s.slot[1]->y() + 115);
        s.WinCoin->setOpacity(0);
        s.WinPlus = s.rt.newText(s.Screen.get(), flag == 0 ? "+ 10" : "+ 0",
                                 {std::string(KeepFont), 25, 0});
        s.WinPlus->setName("WinPlus");
        s.WinPlus->setPosition(s.WinCoin->x() + 60, s.WinCoin->y());
        s.WinPlus->setOpacity(0);
        storeNumber(s.globals.money, savedNumber(s.globals.money) + (flag == 0 ? 10 : 0));
        s.showBalance();
        s.WinSFX.play();
        s.after(kStepMs, WinIn);
    }
    // The level reached and the cleared hints are stored with the reward, in the same frame's
    // save: a run that ends before the next level comes must not find the reward paid and the
    // level still to play (nor this level's hints on the next one). The later steps store the
    // same values again.
    storeNumber(s.globals.hint, 0);
    storeNumber(s.globals.lvlc, s.record->NextLevel);
    s.after(kStepMs, CommIn);

    std::vector<engine::ObjectPtr> controls = {s.EraseB, s.Badge, s.HintB};
    controls.insert(controls.end(), s.tile.begin() + 1, s.tile.end());
    for (const auto& o : controls) s.rt.transition(o, {{engine::Prop::Opacity, 0}}, kFadeMs);
}

}  // namespace level
