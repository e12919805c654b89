/*
 * Runs the video offer: WatchVid closes input and shows the panel with a watch image and a close
 * button, Playit asks the advertising service for a video, and xBit2 takes the panel down. The
 * result comes back separately, as events to the listener built by AdReply, so payment does not
 * depend on the panel being open. VidF keeps a second offer from opening over the first.
 */
#include "level/rewarded_video.hpp"

#include "level/saved_values.hpp"

namespace level {

namespace {
constexpr double kVideoCoins = 10;

void Playit(engine::Runtime& rt) {
    if (auto* ads = rt.services().ads) {
        ads->setCurrentProvider("vungle");
        ads->show("interstitial");
    }
}

void xBit2(LevelScene& s) {
    if (auto* ads = s.rt.services().ads) ads->setCurrentProvider("admob");
    s.globals.Reset.play();
    for (const engine::ObjectPtr& o :
         std::vector<engine::ObjectPtr>{s.text5, s.Cblack, s.Dim, s.xB2, s.VidB}) {
        o->setOpacity(0);
    }
    // On a solved level the panel is hidden but input is not reopened, and VidF stays set, which
    // makes WatchVid return at once.
    if (s.solved) return;
    s.VidF = false;
    s.MoreCoins = false;
    s.IGPage = false;
    s.openInput();
}
}  // namespace

std::function<void(const engine::AdEvent&)> AdReply(LevelScene& s) {
    engine::Dialogs* dialogs = s.rt.services().dialogs;
    app::AppGlobals& globals = s.globals;
    std::string message = s.record->VideoAlert;
    return [dialogs, &globals, message](const engine::AdEvent& ev) {
        if (ev.isError == true) {
            if (dialogs) dialogs->alert("Oh No!", message, {"OK"}, nullptr);
        }
        if (ev.type == "adEnd" && ev.isError == false) {
            globals.RegisterSFX.play();
            // A balance of 25 becomes 35; one that cannot be read counts as 0 and becomes 10.
            storeNumber(globals.money, savedNumber(globals.money) + kVideoCoins);
        }
    };
}

void WatchVid(LevelScene& s) {
    if (s.VidF) return;
    s.globals.Click.play();
    s.MoreCoins = true;
    s.VidF = true;
    s.inputOn = false;
    s.IGPage = true;
    s.Dim->setOpacity(0.5);
    s.Cblack->setOpacity(1);
    s.text5->setOpacity(1);
    s.Screen->insert(s.Dim);
    s.Screen->insert(s.Cblack);
    s.Screen->insert(s.text5);

    const engine::Screen& sc = s.screen();
    s.VidB = s.rt.newImage(s.Screen.get(), "watch.png", 167, 40);
    s.VidB->setName("VidB");
    s.VidB->setPosition(sc.width / 2, sc.height / 2 + 25);
    engine::Runtime* rt = &s.rt;
    s.VidB->onTap = [rt] { Playit(*rt); };
    s.VidB->shortcut = engine::Key::Enter;

    s.xB2 = s.closeButton("xB2", xBit2);
}

}  // namespace level
