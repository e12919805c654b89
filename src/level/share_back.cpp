#include "level/share_back.hpp"

#include "level/screen_places.hpp"

namespace level {

namespace {
void TweetEnd(engine::Dialogs* dialogs, const std::string& outcome) {
    if (outcome == "cancelled" && dialogs) {
        dialogs->alert("Post", "Post has been canceled", {"OK"}, nullptr);
    }
}

void SendTweet(engine::Dialogs* dialogs, const bool& tweetIt) {
    if (tweetIt || !dialogs) return;
    dialogs->share("twitter", "",
                   [dialogs](const std::string& outcome) { TweetEnd(dialogs, outcome); });
}
}  // namespace

std::shared_ptr<engine::Button> makeShareButton(LevelScene& s) {
    const engine::Screen& sc = s.screen();
    engine::ButtonSpec spec;
    spec.normalFile = "twitter.png";
    spec.pressedFile = "twitter2.png";
    spec.width = kSideIconSize;
    spec.height = kSideIconSize;
    engine::Dialogs* dialogs = s.rt.services().dialogs;
    spec.onRelease = [dialogs, tweetIt = s.tweetIt] { SendTweet(dialogs, *tweetIt); };
    auto b = s.rt.newButton(nullptr, spec);
    b->setName("tweetB");
    const Point at = shareButtonPlace(sc);
    b->setPosition(at.x, at.y);
    return b;
}

void IGLink(LevelScene& s) {
    if (s.IGPage) return;
    if (auto* browser = s.rt.services().browser) browser->open(s.globals.socialPage);
}

void GoBack(LevelScene& s) {
    s.Click2SFX.play();
    if (!s.inputOn) return;
    // While this screen is still sliding in, the switch is refused and the tap only clicks; the
    // screen stays, so its counter must go on following the balance.
    if (!s.rt.scenes().go("menu2", engine::Effect::FromBottom)) return;
    if (s.upTextOn) s.rt.removeFrameListener(s.upTextListener);
    s.upTextOn = false;
}

}  // namespace level
