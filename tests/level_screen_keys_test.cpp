// Enter and Escape on the level's own panels: a key works the panel's main or close button
// exactly as a touch on it does, and does nothing where no panel shows.

#include <algorithm>
#include <functional>
#include <iterator>

#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

using engine::Key;

// The wait of zero lets the queued key be handled without moving the clock, so the events returned
// are just those the key causes at once.
std::vector<Json> pressKey(Harness& h, Key key) {
    h.runtime().queueKey(key);
    return h.run("wait 0");
}

// Takes its argument by value, so the caller's copy keeps its "t". Needed when two states taken at
// different moments must be equal in everything but the clock.
Json untimed(Json event) {
    event.erase("t");
    return event;
}

// Names a key for failure messages. Whatever is not Enter comes out as "Escape", so a third key in
// these tests would need its own case here.
const char* keyName(Key key) {
    return key == Key::Enter ? "Enter" : "Escape";
}

struct Panel {
    const char* name;
    const char* open;  // driver lines that open it
    const char* mainButton;
    const char* closeButton;
    std::vector<const char*> shows;  // what the panel shows, closed with it
};

// Dim belongs to all three panels and the Panel backdrop to the first two. The text and the two
// buttons are each panel's own, so those tell which one is open.
const Panel kPanels[] = {
    {"coin store", "press CoinS", "Purchase", "xB", {"Dim", "Panel", "text3", "Purchase", "xB"}},
    {"hint offer", "press HintB", "RevealB", "xB3", {"Dim", "Panel", "text4", "RevealB", "xB3"}},
    {"video offer", "press Vid", "VidB", "xB2", {"Dim", "Cblack", "text5", "VidB", "xB2"}},
};

// Two harnesses get the same setup; one then takes the key, the other a touch on the matching
// button. The key's results are checked against the table first, then the two runs against each
// other.
TEST(LevelScreenKeys, EachPanelsKeysDoWhatItsButtonsDo) {
    struct Case {
        const char* panel;
        Key key;
        // Also the value expected of inputOn afterwards: the row takes no input while a panel is
        // up.
        bool closes;
        // Sounds of the key press alone, before the lines in `after` run.
        std::vector<std::string> heard;
        const char* after;  // driver lines after the key, for what follows from it
        // Receives the events of the key and of `after` together.
        std::function<void(Harness&, const std::vector<Json>&)> result;
    };
    const Case cases[] = {
        {"coin store",
         Key::Enter,
         false,
         {},
         "wait 1000",
         [](Harness&, const std::vector<Json>& evs) {
             EXPECT_EQ(Harness::only(evs, "iap").size(), 1u) << "the purchase starts";
         }},
        {"coin store",
         Key::Escape,
         true,
         {"close.wav"},
         "wait 1000",
         [](Harness&, const std::vector<Json>& evs) {
             // The same wait as for Enter, so a purchase that started late would still be caught.
             EXPECT_TRUE(Harness::only(evs, "iap").empty());
         }},
        {"hint offer",
         Key::Enter,
         true,
         {"reset.wav"},
         "",
         [](Harness& h, const std::vector<Json>&) {
             // The setup gives 200 coins, and 200 - 99 = 101.
             EXPECT_EQ(saved(h, "money"), 101) << "revealed for 99 coins";
             EXPECT_EQ(saved(h, "hint"), 1);
             int clues = 0;
             // Adds one for each object whose name begins with "clue"; an object without a name
             // counts as none. One saved hint must show exactly one letter.
             for (const Json& o : h.dump()) clues += o.value("name", "").starts_with("clue");
             EXPECT_EQ(clues, 1);
         }},
        {"hint offer",
         Key::Escape,
         true,
         {"reset.wav"},
         "",
         [](Harness& h, const std::vector<Json>&) {
             EXPECT_EQ(saved(h, "money"), 200);
             EXPECT_EQ(saved(h, "hint"), 0);
         }},
        {"video offer",
         Key::Enter,
         false,
         {},
         "",
         [](Harness&, const std::vector<Json>& evs) {
             auto ads = Harness::only(evs, "ads");
             // The next line reads the second event, so the count must hold first. A failed ASSERT
             // leaves only this lambda, and the comparison with the touch still runs.
             ASSERT_EQ(ads.size(), 2u);
             EXPECT_EQ(ads[1]["call"], "show") << "the video starts";
         }},
        {"video offer",
         Key::Escape,
         true,
         {"close.wav"},
         "",
         [](Harness&, const std::vector<Json>& evs) {
             auto ads = Harness::only(evs, "ads");
             // Closing makes one ads call of its own, so a count of one, not zero, means no video
             // was started.
             ASSERT_EQ(ads.size(), 1u);
             EXPECT_EQ(ads[0]["provider"], "admob");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + ", " + keyName(c.key));
        const Panel& panel = *std::find_if(std::begin(kPanels), std::end(kPanels),
                                           [&](const Panel& p) { return p.name == c.panel; });
        const std::string setUp = std::string("set money 200\ngoto game1\n") + panel.open;
        Harness byKey(phone()), byTouch(phone());
        byKey.run(setUp);
        byTouch.run(setUp);

        std::vector<Json> evs = pressKey(byKey, c.key);
        EXPECT_EQ(sounds(evs), c.heard);
        // Appended in order, so that the list covers the same span as the one gathered from the
        // touch below.
        for (const Json& e : byKey.run(c.after)) evs.push_back(e);
        for (const char* part : panel.shows) {
            // Works in both directions: if the panel closes, every part must be hidden; if it
            // stays, none may be.
            EXPECT_EQ(opacityOf(byKey, part) == 0, c.closes) << part;
        }
        EXPECT_EQ(row(byKey)["inputOn"], c.closes);
        c.result(byKey, evs);

        // Everything the player sees, hears and keeps is as after a touch on the button.
        const char* button = c.key == Key::Enter ? panel.mainButton : panel.closeButton;
        std::vector<Json> touched = byTouch.run(std::string("press ") + button);
        for (const Json& e : byTouch.run(c.after)) touched.push_back(e);
        EXPECT_EQ(evs, touched);
        EXPECT_EQ(byKey.dump(), byTouch.dump());
        // "t" is left in here, since both runs must also have reached the same time.
        EXPECT_EQ(byKey.state(), byTouch.state());
    }
}

TEST(LevelScreenKeys, WithNoPanelShownAKeyChangesNothing) {
    Harness h(phone());
    // A letter in the row gives a stray key something to disturb.
    h.run("set money 200\ngoto game1\npress tile4");
    // Fresh on the level, then after each panel has been opened and closed: its buttons are
    // still there, hidden, and must not be pressed.
    std::vector<std::string> steps = {""};
    for (const Panel& p : kPanels)
        steps.push_back(std::string(p.open) + "\npress " + p.closeButton);
    // The steps share one harness, so the last one runs with all three panels already opened and
    // closed.
    for (const std::string& step : steps) {
        SCOPED_TRACE(step.empty() ? "fresh" : step);
        h.run(step + "\nwait 1000");  // whatever moves comes to rest
        // Taken once things are at rest. The two keys below let 2,000 ms pass, which is why "t" is
        // removed from the state.
        const Json dump = h.dump(), state = untimed(h.state());
        for (Key key : {Key::Enter, Key::Escape}) {
            EXPECT_TRUE(pressKey(h, key).empty()) << keyName(key);
            // The line above catches an immediate effect, this one anything that starts late.
            EXPECT_TRUE(h.run("wait 1000").empty()) << keyName(key);
        }
        EXPECT_EQ(h.dump(), dump);
        EXPECT_EQ(untimed(h.state()), state);
    }
}

TEST(LevelScreenKeys, TheTopPanelTakesTheKeysThenTheOneBeneath) {
    Harness h(phone());
    h.run("goto game1\npress CoinS\npress Vid");  // the video offer opens over the store
    pressKey(h, Key::Escape);
    EXPECT_EQ(opacityOf(h, "Cblack"), 0);
    // text3 is the store's own, unlike Dim, which the video offer uses too.
    EXPECT_EQ(opacityOf(h, "text3"), 1) << "the store stays open beneath";
    pressKey(h, Key::Enter);
    // The events of the key press itself were dropped, so the purchase must show up within this
    // second.
    EXPECT_EQ(Harness::only(h.run("wait 1000"), "iap").size(), 1u) << "the store's BUY";
    pressKey(h, Key::Escape);
    EXPECT_EQ(opacityOf(h, "text3"), 0);
}

}  // namespace
}  // namespace level_screen_test
