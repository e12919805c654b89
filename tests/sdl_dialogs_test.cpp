// The desktop's modal forms: alerts, the share sheet, the store's confirmation and the stand-in
// rewarded video. Answers only ever arrive through the queue the window runs on the event thread.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <algorithm>

#include "app/display_config.hpp"
#include "app/iap.hpp"
#include "platform/sdl/desktop_store.hpp"
#include "platform/sdl/modal_layer.hpp"
#include "platform/sdl/software_canvas.hpp"
#include "platform/sdl/stand_in_ads.hpp"

namespace {

using engine::TouchPhase;

class Dialogs : public ::testing::Test {
  protected:
    Dialogs() { modal.setScreen(screen); }

    // A whole click at the centre of a button of the top dialog, then what became due.
    void click(int button) {
        // A failed ASSERT leaves this helper, not the test that called it; here it keeps a null
        // top() from being dereferenced.
        ASSERT_NE(modal.top(), nullptr);
        double x, y;
        modal.top()->buttonCentre(button, x, y);
        modal.pointer(TouchPhase::Began, x, y);
        modal.pointer(TouchPhase::Ended, x, y);
    }
    int runDue() {
        // The callbacks are taken into a local list before the first one runs, so whatever they
        // queue in turn is left for the next call and is not in the returned count.
        auto due = modal.takeDue();
        for (auto& fn : due) fn();
        return static_cast<int>(due.size());
    }

    std::shared_ptr<engine::TextMetrics> metrics =
        std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    engine::Screen screen = app::chooseDisplay("iPhone", 640, 960).screen;
    // Built from metrics, so it must stay declared after it: members are initialised in the order
    // of declaration.
    sdlfront::ModalLayer modal{metrics};
};

TEST_F(Dialogs, AnAlertIsModalUntilAButtonIsClickedAndAnswersLater) {
    std::vector<int> pressed;
    modal.alert("Oh No!", "Please check your connection.", {"OK", "Retry"},
                [&](int b) { pressed.push_back(b); });
    EXPECT_TRUE(modal.modalOpen());
    EXPECT_EQ(modal.top()->buttonCount(), 2);
    // Buttons are numbered from 1, so this is "Retry", and the callback receives the same 2.
    click(2);
    EXPECT_FALSE(modal.modalOpen());
    EXPECT_TRUE(pressed.empty()) << "answered inside the click";
    EXPECT_EQ(runDue(), 1);
    EXPECT_EQ(pressed, std::vector<int>{2});
}

TEST_F(Dialogs, APressCountsOnlyWhenItEndsOnTheButtonItBeganOn) {
    int answers = 0;
    modal.alert("Post", "Post has been canceled", {"OK"}, [&](int) { ++answers; });
    double x, y;
    modal.top()->buttonCentre(1, x, y);
    modal.pointer(TouchPhase::Began, x, y);
    // First of three presses that must not count: it begins on the button but is released 200
    // units to the side.
    modal.pointer(TouchPhase::Moved, x + 200, y);
    modal.pointer(TouchPhase::Ended, x + 200, y);
    modal.pointer(TouchPhase::Began, 0, 0);  // off every button
    modal.pointer(TouchPhase::Ended, x, y);
    modal.pointer(TouchPhase::Began, x, y);
    // Same place as a good click; the phase alone makes the difference.
    modal.pointer(TouchPhase::Cancelled, x, y);
    runDue();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(modal.modalOpen());
    // A proper click still works, so the three abandoned presses left no half-finished state
    // behind.
    click(1);
    runDue();
    EXPECT_EQ(answers, 1);
}

TEST_F(Dialogs, AnAlertWithoutButtonsGetsOkAndTheNewestDialogAnswersFirst) {
    std::vector<std::string> order;
    modal.alert("First", "", {}, [&](int b) { order.push_back("first " + std::to_string(b)); });
    modal.alert("Second", "", {"A", "B"},
                [&](int b) { order.push_back("second " + std::to_string(b)); });
    // Closes "Second", which uncovers "First" at once although neither callback has run yet.
    click(1);
    EXPECT_EQ(modal.top()->label(1), "OK");
    click(1);
    runDue();
    // The queue keeps the order of the clicks, not the order in which the alerts were opened.
    EXPECT_EQ(order, (std::vector<std::string>{"second 1", "first 1"}));
}

TEST_F(Dialogs, TheShareSheetAnswersSentOrCancelledByButtonOrKey) {
    struct Case {
        const char* how;
        std::function<void()> act;
        const char* outcome;
    };
    const Case cases[] = {
        {"Post", [this] { click(1); }, "sent"},
        {"Cancel", [this] { click(2); }, "cancelled"},
        {"Enter", [this] { modal.key(true); }, "sent"},
        {"Escape", [this] { modal.key(false); }, "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Fresh for each case, so an answer left from the previous one cannot pass; the callback
        // holds it by reference and has to run within this iteration.
        std::string outcome;
        modal.share("twitter", "", [&](const std::string& o) { outcome = o; });
        EXPECT_EQ(modal.top()->label(1), "Post");
        EXPECT_EQ(modal.top()->label(2), "Cancel");
        c.act();
        runDue();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_FALSE(modal.modalOpen());
    }
}

TEST_F(Dialogs, TheCoinPackIsConfirmedWithBuyOrCancelAndPaysThroughThePurchaseModule) {
    sdlfront::DesktopStore store(modal);
    app::Iap iap(&store);
    // The same Iap serves both rounds, so a finished purchase must leave it ready for another.
    for (auto [button, outcome] : {std::pair{1, "purchased"}, {2, "cancelled"}}) {
        // A list rather than one string, so that an outcome reported twice would fail.
        std::vector<std::string> got;
        iap.buyItem1([&](const std::string& o) { got.push_back(o); });
        EXPECT_EQ(modal.top()->label(button), button == 1 ? "Buy" : "Cancel");
        click(button);
        runDue();
        EXPECT_EQ(got, std::vector<std::string>{outcome});
    }
}

TEST_F(Dialogs, ADialogIsDrawnOverTheGameWithTheGameDimmedAround) {
    auto game = engine::Group::make();
    // Centred on the 320 x 480 unit screen and larger than it, so wherever the dialog draws
    // nothing of its own the pixel is dimmed white: 255 halved is about 128.
    auto white = engine::Rect::make(400, 600, {255, 255, 255});
    white->setPosition(160, 240);
    game->insert(white);
    modal.alert("Title", "A message", {"OK"}, nullptr);
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    canvas.renderer().begin(sdlfront::Viewport::fit(screen, 640, 960));
    canvas.renderer().draw(*game);
    modal.draw(canvas.renderer());
    canvas.renderer().finish();
    EXPECT_NEAR(canvas.pixel(10, 10).r, 128, 2) << "dimmed";
    double x, y;
    modal.top()->buttonCentre(1, x, y);
    // Two pixels to a unit. Dimmed white has equal red and blue, so a bluer pixel must come from
    // the button.
    engine::Rgb button = canvas.pixel(static_cast<int>(2 * x) - 30, static_cast<int>(2 * y));
    EXPECT_LT(button.r, button.b) << "the button's own colour, not the dimmed game";
}

// The text wraps at spaces only: a folder's path wider than the panel is broken after a '/' and
// stays inside, every character of it kept.
TEST_F(Dialogs, AWordWiderThanThePanelIsBrokenAfterASlashAndStaysInside) {
    const std::string path = "/home/somebody/.local/share/galdren-quiz-with-a-long-name/saves";
    modal.alert("Progress not saved", "Not saving in " + path + " (full); what is played is lost",
                {"OK"}, nullptr);
    ASSERT_NE(modal.top(), nullptr);
    const auto& members = modal.top()->view().members();
    // The widest rectangle is the dimmed screen around it; the next, the panel's edge.
    std::vector<double> rects;
    const engine::Text* message = nullptr;
    for (const auto& m : members) {
        if (m->kind() == engine::Kind::Rect) rects.push_back(m->width());
        // The title, "Progress not saved", does not begin with "Not", so this picks out the
        // message.
        if (auto t = std::dynamic_pointer_cast<engine::Text>(m); t && t->text().find("Not") == 0)
            message = t.get();
    }
    ASSERT_NE(message, nullptr);
    ASSERT_GE(rects.size(), 2u);
    std::sort(rects.rbegin(), rects.rend());
    // rects[1] is the panel's edge after the descending sort; the text must be more than 20 units
    // narrower.
    EXPECT_LT(message->width(), rects[1] - 20) << message->text();
    std::string kept = message->text();
    // With the line breaks taken out the path must read whole again, so a hyphen or space added at
    // a break would fail.
    std::erase(kept, '\n');
    EXPECT_NE(kept.find(path), std::string::npos) << message->text();
    EXPECT_NE(message->text().find("/\n"), std::string::npos) << message->text();
}

class Video : public Dialogs {
  protected:
    // The listener is registered in the body, once ads and heard both exist.
    Video() {
        ads.init("vungle", "app", [this](const engine::AdEvent& e) { heard.push_back(e); });
    }
    sdlfront::StandInAds ads{modal, false};
    std::vector<engine::AdEvent> heard;
};

TEST_F(Video, PlaysForAFewSecondsSendingStartThenEndWithoutError) {
    ads.setCurrentProvider("vungle");
    ads.show("interstitial");
    EXPECT_TRUE(modal.modalOpen());
    EXPECT_TRUE(heard.empty()) << "told inside show()";
    runDue();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, "adStart");
    EXPECT_EQ(heard[0].isError, false);
    // One millisecond short of the end: the video must still be open with no second event. The
    // single millisecond added below closes it.
    modal.advance(sdlfront::StandInAds::kVideoMs - 1);
    runDue();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(modal.modalOpen());
    modal.advance(1);
    EXPECT_FALSE(modal.modalOpen());
    runDue();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].type, "adEnd");
    EXPECT_EQ(heard[1].isError, false);
}

TEST_F(Video, TheEndGoesToTheListenerInForceWhenItIsSent) {
    ads.show("interstitial");
    runDue();
    std::vector<std::string> later;
    // Replaces the listener while the video plays, after the first has had its adStart; adEnd must
    // go to the new one, so heard stays at one event.
    ads.init("vungle", "app", [&](const engine::AdEvent& e) { later.push_back(e.type); });
    modal.advance(sdlfront::StandInAds::kVideoMs);
    runDue();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(later, std::vector<std::string>{"adEnd"});
}

TEST_F(Video, TouchesAndAShowWhileItPlaysChangeNothing) {
    ads.show("interstitial");
    // Were this to start or queue a second video, more than two events would be heard below.
    ads.show("interstitial");
    modal.pointer(TouchPhase::Began, 160, 240);
    modal.pointer(TouchPhase::Ended, 160, 240);
    modal.advance(sdlfront::StandInAds::kVideoMs);
    // Nothing was run since show(), so both events wait together and must come out in the order
    // start, end.
    runDue();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, "adStart");
    EXPECT_EQ(heard[1].type, "adEnd");
}

TEST_F(Video, TheOtherProviderShowsNothing) {
    ads.setCurrentProvider("admob");
    ads.show("interstitial");
    EXPECT_FALSE(modal.modalOpen());
    // Zero callbacks: the other provider does not even report an error.
    EXPECT_EQ(runDue(), 0);
}

TEST_F(Video, WithFailingVideosOneErrorIsSentAndNothingPlays) {
    // Shares the modal layer and the heard list with the fixture's own ads, which stays idle here.
    sdlfront::StandInAds failing(modal, true);
    failing.init("vungle", "app", [this](const engine::AdEvent& e) { heard.push_back(e); });
    failing.show("interstitial");
    EXPECT_FALSE(modal.modalOpen());
    runDue();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].isError, true);
}

TEST_F(Video, TheStandInCoversTheScreenAndItsBarGrows) {
    ads.show("interstitial");
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    // Draws a whole frame at the video's present time and counts the gold pixels along one row, 20
    // units below the middle of the screen (pixel row 520).
    auto barFill = [&] {
        canvas.renderer().begin(sdlfront::Viewport::fit(screen, 640, 960));
        modal.draw(canvas.renderer());
        canvas.renderer().finish();
        int gold = 0;
        for (int x = 0; x < 640; ++x) {
            engine::Rgb p = canvas.pixel(x, 2 * (240 + 20));
            gold += (p.r > 200 && p.g > 150 && p.b < 100) ? 1 : 0;
        }
        return gold;
    };
    EXPECT_EQ(barFill(), 0);
    engine::Rgb corner = canvas.pixel(2, 2);
    EXPECT_LT(corner.r + corner.g + corner.b, 80) << "the game is covered";
    modal.advance(sdlfront::StandInAds::kVideoMs / 2);
    int half = barFill();
    // Advances add up, so this stands about 50 ms before the end; going the full length would
    // close the video and leave no bar to measure.
    modal.advance(sdlfront::StandInAds::kVideoMs / 2 - 50);
    int nearlyAll = barFill();
    EXPECT_GT(half, 150);
    // A bar growing evenly would nearly double from the half; one and a half times leaves room for
    // rounding. With 200 pixels at the half, more than 300 are needed.
    EXPECT_GT(nearlyAll, half * 3 / 2);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
