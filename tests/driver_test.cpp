// The headless driver: each command on a game without level records, the events it writes, and
// what it says about a line it cannot run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/log.hpp"
#include "support/harness.hpp"

using testing_support::Harness;
using testing_support::Json;

namespace {

// The menu and the test's own objects are enough for these tests, so they run without level
// records. ScriptsThatOnceFrozeTheClockEnd alone takes the default options, because its scripts
// enter game1 and press a tile.
testing_support::HarnessOptions noLevels() {
    testing_support::HarnessOptions o;
    o.withLevels = false;
    return o;
}

// Presses and releases are counted apart because a touch can end without a release, as when an
// alert opens in the middle of it.
struct Counts {
    int presses = 0, releases = 0;
};

// A button on the stage that counts its presses and releases.
std::shared_ptr<engine::Button> countingButton(Harness& h, const std::string& name, double x,
                                               double y, Counts& counts) {
    // The two image names differ by a trailing 2, so a dump shows which face the button wears: "B"
    // gives B.png at rest and B2.png while held.
    engine::ButtonSpec spec;
    spec.normalFile = name + ".png";
    spec.pressedFile = name + "2.png";
    spec.width = 60;
    spec.height = 40;
    // Both handlers hold a reference to the caller's counts, which must therefore stay alive for
    // as long as the button can be touched.
    spec.onPress = [&counts] { ++counts.presses; };
    spec.onRelease = [&counts] { ++counts.releases; };
    // With no parent the button goes on the stage itself, above the current scene, so the menu
    // cannot cover it.
    auto b = h.runtime().newButton(nullptr, spec);
    b->setName(name);
    b->setPosition(x, y);
    return b;
}

// Keeps the error events in the order they were written, so a test can count them whatever else
// the run wrote.
std::vector<Json> errorsIn(const std::vector<Json>& evs) {
    return Harness::only(evs, "error");
}

}  // namespace

TEST(Driver, ALineItCannotRunGivesOneErrorNamingItAndTheRunGoesOn) {
    Harness h(noLevels());
    // The numbers fail in different ways: 1e999 is beyond the range of a double, while 1e300 fits
    // in one and is still refused as a wait. "set money {" is broken JSON, and "set money 1 2"
    // holds one value too many.
    const char* lines[] = {
        "frobnicate 1 2",
        "goto",
        "goto nowhere",
        "press",
        "press NoSuchThing",
        "down NoSuchThing",
        "up NoSuchThing",
        "tap",
        "tap 10",
        "tap ten 10",
        "tap 10 1e999",
        "wait",
        "wait -1",
        "wait soon",
        "wait 1e300",
        "ad",
        "ad adEnd",
        "ad adEnd maybe",
        "iap",
        "iap purchased",
        "share sent",
        "alert OK",
        "system",
        "system reboot",
        "set",
        "set money",
        "set bogus 1",
        "set money {",
        "set money 1 2",
        "set money nope",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        double before = h.now();
        // The added state command is the probe: its event shows both that the script went on after
        // the error and what the game looked like then.
        auto evs = h.run(std::string(line) + "\nstate");
        auto errors = errorsIn(evs);
        // This has to be an ASSERT, since the next check reads errors[0]. The same holds for the
        // event count below and evs[1].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0]["message"].get<std::string>().find(line), std::string::npos)
            << errors[0]["message"];
        // Nothing else happened: no scene, no save, the clock stood still, and the next line ran.
        ASSERT_EQ(evs.size(), 2u);
        EXPECT_EQ(evs[1]["ev"], "state");
        EXPECT_EQ(evs[1]["scene"], "menu2");
        // A refused set must leave the table at its starting value, 0. The harness is shared by
        // all the lines, so a value that slipped in would show up here in the later ones too.
        EXPECT_EQ(evs[1]["money"]["money"], 0);
        EXPECT_EQ(h.now(), before);
    }
}

// An error quotes at most 80 bytes of its line, and at most as much of whatever its words repeat
// of the line (a name, a file, a label), whether the driver or a service wrote them.
TEST(Driver, AnErrorQuotesAtMost80BytesOfALongArgument) {
    // At 1.1 million bytes the argument is longer than the 1 MiB that a saved table may take, so
    // the set lines are refused for their size and not just quoted.
    const std::string x(1100000, 'x');
    // Many one-letter words instead of one long word: a limit applied to each word by itself would
    // let this text through whole.
    std::string spaced;
    while (spaced.size() < 1100000) spaced += "x ";
    spaced += "x";
    std::string accented;
    while (accented.size() < 1100000) accented += "\u00e9";
    // The 81-byte name is the smallest that goes over the limit, by one byte. The long arguments
    // stand in for every kind of word that an error may repeat: scene, object, number, label,
    // table, value and file.
    const std::vector<std::string> lines = {
        "goto " + x,
        "press " + x,
        "down " + x,
        "up " + x,
        "press " + x + " y",
        "press " + std::string(81, 'x') + " y",
        "tap " + x + " 1",
        "tap 1 " + x,
        "wait " + x,
        "ad adEnd " + x,
        "iap " + x,
        "share " + x,
        "alert " + x,
        "alert " + spaced,
        "system " + x,
        "set " + x + " 1",
        "set money " + x,
        "set money \"" + x + "\"",
        "screenshot " + x,
        "screenshot " + spaced,
        x,
        x + " 1",
        "press " + accented,
        "goto " + accented,
    };
    Harness h(noLevels());
    // A frontend that cannot write the file says so naming it, as the window's does.
    h.driver().screenshot = [](const std::string& file, std::string& why) {
        why = "cannot write " + file + ": No such file or directory";
        return false;
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.substr(0, 20) + "... (" + std::to_string(line.size()) + " bytes)");
        // An alert is opened anew for each line, so that the alert lines are compared with a real
        // button label and do not fail merely because nothing is open.
        h.runtime().dispatch(
            [&] { h.runtime().services().dialogs->alert("Galdren", "Sure?", {"OK"}, [](int) {}); });
        // The empty script collects the events already waiting, here the alert's own, before the
        // line under test is run.
        h.run("");
        auto errors = errorsIn(h.run(line));
        ASSERT_EQ(errors.size(), 1u);
        const std::string message = errors[0]["message"];
        EXPECT_LT(message.size(), 300u) << message;
        // 41 characters are the opening quote and the first 40 bytes of the line, so the message
        // still shows which command failed.
        EXPECT_EQ(message.substr(0, 41), "\"" + line.substr(0, 40));
        // 160 is twice 80: one quotation of the line and one repetition of its argument in the
        // reason.
        EXPECT_LE(std::count(message.begin(), message.end(), 'x'), 160) << message;
        // The reason starts after the closing quote, colon and space, three characters that are
        // skipped here. It is checked apart from the quoted line so that each keeps its own limit.
        const std::string words = message.substr(message.find("\": ") + 3);
        EXPECT_EQ(words.find(std::string(81, 'x')), std::string::npos) << message;
        // These three bytes are U+FFFD, the mark that replaces broken UTF-8. The accented letter
        // takes two bytes: after "press " (6 bytes) a cut at byte 80 falls between letters, 74
        // being even, but after "goto " (5 bytes) it would split one, 75 being odd.
        EXPECT_EQ(message.find("\xEF\xBF\xBD"), std::string::npos) << "cut inside a character";
        // Closes this round's alert, so that alerts do not pile up from one line to the next.
        h.run("alert OK");
    }
}

TEST(Driver, PressGoesThroughHitTestingSoAHiddenObjectGetsNothing) {
    Harness h(noLevels());
    Counts under, over;
    countingButton(h, "Under", 100, 100, under);
    auto top = countingButton(h, "Over", 100, 100, over);
    // Over was made later and lies on top at the same point. At opacity 0 it no longer takes
    // touches, so a press aimed at its name lands on Under.
    top->setOpacity(0);

    h.run("press Over");
    EXPECT_EQ(over.presses + over.releases, 0);
    EXPECT_EQ(under.presses, 1);
    EXPECT_EQ(under.releases, 1);

    top->setOpacity(1);
    h.run("press Over");
    EXPECT_EQ(over.releases, 1);
    // Under keeps its one release from before: once Over is visible again it takes the touch, and
    // nothing passes through to the button below.
    EXPECT_EQ(under.releases, 1);

    // Of two objects with one name, the newest is pressed.
    Counts older, newer;
    // The twins stand 100 units apart and are 40 high, so they do not overlap. The counts then
    // show which one the name picked, not which one lay on top.
    countingButton(h, "Twin", 250, 400, older);
    countingButton(h, "Twin", 250, 300, newer);
    h.run("press Twin");
    EXPECT_EQ(older.presses, 0);
    EXPECT_EQ(newer.presses, 1);
}

TEST(Driver, DownAndUpAreTheHalvesOfAPress) {
    Harness h(noLevels());
    Counts c;
    countingButton(h, "B", 100, 100, c);
    // The finger stays down between the two runs, so the dump that follows sees the button in the
    // middle of its press.
    h.run("down B");
    EXPECT_EQ(c.presses, 1);
    auto b = h.object("B");
    EXPECT_EQ(b["pressed"], true);
    EXPECT_EQ(b["image"], "B2.png");
    h.run("up B");
    EXPECT_EQ(c.releases, 1);
    EXPECT_EQ(h.object("B")["image"], "B.png");
}

TEST(Driver, TapTouchesAPointInContentUnits) {
    Harness h(noLevels());
    int taps = 0;
    auto r = h.runtime().newRect(nullptr, 20, 20, {0, 0, 0});
    r->setPosition(30, 40);
    r->onTap = [&] { ++taps; };
    // The rect is placed by its centre and covers x 20 to 40 and y 30 to 50. The first tap hits
    // the middle, the second lands half a unit inside the far corner, and the third misses, which
    // makes two.
    h.run("tap 30 40\ntap 39.5 49.5\ntap 100 100");
    EXPECT_EQ(taps, 2);
}

TEST(Driver, WaitRunsTimersAtTheirExactTimeAndStampsEvents) {
    Harness h(noLevels());
    std::vector<double> firedAt;
    // `wait 0` is a step where the clock stands: what is due now runs.
    const double start = h.now();
    h.runtime().after(0, [&] { firedAt.push_back(h.now()); });
    EXPECT_TRUE(errorsIn(h.run("wait 0")).empty());
    EXPECT_EQ(firedAt, std::vector<double>{start});
    EXPECT_EQ(h.now(), start);
    firedAt.clear();

    h.runtime().after(250, [&] { firedAt.push_back(h.now()); });
    // Half a millisecond short of the timer. Both 249.5 and 0.5 are exact in binary, so they add
    // up to exactly 250 and the times below can be compared without a tolerance.
    h.run("wait 249.5");
    EXPECT_TRUE(firedAt.empty());
    auto evs = h.run("wait 0.5\nstate");
    EXPECT_EQ(firedAt, std::vector<double>{250});
    // The event carries the clock's time when it was written, after both waits.
    EXPECT_EQ(evs.back()["t"], 250);
}

TEST(Driver, SetStoresTheJsonValueAsGiven) {
    Harness h(noLevels());
    // The first two cases differ in type alone: the quoted 12 must stay a text and the bare 12 a
    // number.
    const std::pair<const char*, Json> cases[] = {
        {"set money \"12\"", "12"},
        {"set money 12", 12},
        {"set hint -1.5", -1.5},
        {"set over1 null", nullptr},
        {"set lvlc {\"a\": [1, true]}", Json{{"a", {1, true}}}},
    };
    for (const auto& [line, want] : cases) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(errorsIn(h.run(line)).empty());
        // Skips the four characters of "set " and cuts at the next space, so "set hint -1.5" gives
        // "hint".
        std::string table = std::string(line).substr(4);
        table = table.substr(0, table.find(' '));
        auto st = h.state();
        // Whatever the table is called, the value is stored under its "money" key, and the default
        // field beside it must survive.
        EXPECT_EQ(st[table]["money"], want);
        EXPECT_EQ(st[table]["someDefaultValue"], "Anything, can be tables too");
    }
    // A text stays a text on disk.
    h.run("set money \"12\"\nsystem applicationSuspend");
    std::ifstream in(std::filesystem::path(h.documentsDir()) / "coinsample.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Json::parse(text.str())["money"], "12");
}

// `state` writes the tables as they stand, not a copy: a table near the largest `set` takes comes
// out whole, every key and value exact, and as the one-value form of the event gives it.
TEST(Driver, StatePrintsALargeTableWholeAndExactly) {
    Harness h(noLevels());
    Json table = Json::object();
    // Each value tries something a writer could spoil: a fraction, a very large exponent,
    // characters that need escaping, letters of two, three and four bytes, null, and nested
    // containers.
    const Json values[] = {0,
                           -1.5,
                           1e300,
                           "quote \" and \\ and \n",
                           "\u00e9\u6f22\U0001F600",
                           nullptr,
                           true,
                           Json::array({1, Json::object({{"deep", {2}}})})};
    for (int i = 0; i < 40000; ++i) {
        // The eight values take turns, so each kind occurs 5000 times among the 40000 keys.
        table["k" + std::to_string(i)] = values[i % std::size(values)];
    }
    // dump() without an indent writes a single line and escapes the newline inside the text value,
    // so the driver reads the whole table as one command.
    ASSERT_TRUE(errorsIn(h.run("set lvlc " + table.dump())).empty());
    auto evs = Harness::only(h.run("state"), "state");
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs[0]["lvlc"]["money"].size(), table.size());
    EXPECT_EQ(evs[0]["lvlc"]["money"], table);
    // Comparing the texts is stricter than comparing the values, since it also covers how each
    // number is written.
    EXPECT_EQ(evs[0]["lvlc"].dump(), h.globals().lvlc->dump());
    Json whole = Json::parse(h.driver().stateEvent().dump());
    // The time and the event name are made equal to those of the printed event, so the comparison
    // rests on the state itself.
    whole["t"] = evs[0]["t"];
    whole["ev"] = "state";
    EXPECT_EQ(whole, evs[0]);
}

TEST(Driver, SetRefusesWhatTheNextStartWouldSetAside) {
    const std::string docs = testing_support::makeTempDir("set");
    testing_support::HarnessOptions o = noLevels();
    o.documentsDir = docs;
    // The money table as saved holds the value and the default field: a text value of `fill`
    // bytes makes the file exactly 1 MiB.
    const size_t fill =
        (1u << 20) -
        Json{{"money", ""}, {"someDefaultValue", "Anything, can be tables too"}}.dump().size();
    // Builds a JSON text of n letters: n + 2 characters are made and the outer two become the
    // quotes, so text(3) is "aaa" with its quotes.
    auto text = [](size_t n) {
        std::string quoted(n + 2, 'a');
        quoted.front() = quoted.back() = '"';
        return quoted;
    };
    // nested(2) gives [[]]. The table's own braces add one more level around the value, so a value
    // 63 deep makes a file 64 deep.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        const char* what;
        std::string value;
        bool taken;
    };
    const Case cases[] = {
        {"a table of exactly 1 MiB", text(fill), true},
        {"a table one byte larger", text(fill + 1), false},
        {"a value of 1.1 MB", text(1100000), false},
        {"a value nested 63 deep", nested(63), true},
        {"a value nested 64 deep", nested(64), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Harness h(o);
            // A known value is set first, so that a refused set can be seen to have left it alone.
            h.run("set money 5");
            auto errors = errorsIn(h.run("set money " + c.value));
            EXPECT_EQ(errors.size(), c.taken ? 0u : 1u);
            if (!c.taken) {
                EXPECT_EQ(h.state()["money"]["money"], 5);  // as it was
                continue;
            }
            // Quitting writes the tables to the shared folder. The block then ends this game
            // before the next one opens the same files.
            h.run("quit");
        }
        // The capture must exist before the next game is built, because the files are read during
        // its start.
        engine::LogCapture log;  // the next start reads it back without a word
        Harness next(o);
        EXPECT_EQ(next.state()["money"]["money"], Json::parse(c.value));
        EXPECT_TRUE(log.lines().empty()) << log.text();
    }
    std::filesystem::remove_all(docs);
}

TEST(Driver, SystemEventsSaveEveryTableButTheStart) {
    Harness h(noLevels());
    EXPECT_TRUE(Harness::only(h.run("system applicationStart"), "save").empty());
    for (const char* type : {"applicationSuspend", "applicationResume", "applicationExit"}) {
        SCOPED_TRACE(type);
        auto saves = Harness::only(h.run(std::string("system ") + type), "save");
        // A multiset keeps duplicates, so a file written twice for one event would fail the
        // comparison, where a plain set would hide it.
        std::multiset<std::string> files;
        for (const auto& s : saves) files.insert(s["file"].get<std::string>());
        EXPECT_EQ(files, (std::multiset<std::string>{"Vad.txt", "coinsample.txt", "hint.txt",
                                                     "over1.txt"}));
    }
    // A system event is no quit: the run goes on.
    EXPECT_EQ(h.state()["scene"], "menu2");
}

TEST(Driver, GotoSwitchesWithoutEffectAndLetsTheSwitchFinish) {
    Harness h(noLevels());
    // The scene holds one named rect, so the dump can show that the new scene was built and that
    // its objects hang under the scene's name.
    h.runtime().scenes().add("game5", [&h] {
        auto g = engine::Group::make();
        h.runtime().newRect(g.get(), 10, 10, {1, 2, 3})->setName("Five");
        return g;
    });
    auto evs = h.run("goto game5");
    auto scenes = Harness::only(evs, "scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "game5");
    EXPECT_EQ(scenes[0]["effect"], "none");
    EXPECT_EQ(h.state()["scene"], "game5");
    // No wait is given after the goto, so the old scene's objects must already be gone when the
    // command is done.
    for (const auto& o : h.dump()) EXPECT_NE(o["parent"], "menu2") << o;
    EXPECT_EQ(h.object("Five")["parent"], "game5");
}

TEST(Driver, GotoDuringASlideSettlesItAndSwitches) {
    Harness h(noLevels());
    for (std::string name : {"slow", "other"}) {
        // The name is captured by copy because the builder runs later, when the loop variable no
        // longer exists.
        h.runtime().scenes().add(name, [&h, name] {
            auto g = engine::Group::make();
            h.runtime().newRect(g.get(), 10, 10, {1, 2, 3})->setName(name + "-rect");
            return g;
        });
    }
    h.runtime().dispatch([&] { h.runtime().scenes().go("slow", engine::Effect::FromRight); });
    // A fractional time in the middle of the slide. The check that the scenes are busy guards the
    // test: had the slide already ended, the goto would have nothing to settle.
    h.run("wait 100.25");
    ASSERT_TRUE(h.runtime().scenes().busy());

    // The extra second gives anything left of the interrupted slide time to act before the checks
    // look for remains of either older scene.
    auto evs = h.run("goto other\nwait 1000");
    EXPECT_TRUE(errorsIn(evs).empty());
    EXPECT_EQ(h.state()["scene"], "other");
    std::set<std::string> parents;
    for (const auto& o : h.dump()) parents.insert(o["parent"].get<std::string>());
    EXPECT_EQ(parents.count("slow"), 0u);
    EXPECT_EQ(parents.count("menu2"), 0u);
    // The new scene rests at its final place and has taken over no offset from the slide.
    EXPECT_EQ(h.object("other")["x"], 0);
    EXPECT_FALSE(h.runtime().scenes().busy());
}

TEST(Driver, ScriptsThatOnceFrozeTheClockEnd) {
    // The clock once stopped for good when a step landed on a fractional transition end.
    struct Case {
        const char* script;
        // The end time is the sum of the waits, since goto, press and quit do not move the clock:
        // 16.666667 + 1000 in the first script, 1738.186925 + 1000 in the second.
        double endsAt;
    };
    const Case cases[] = {
        {"goto game1\npress tile4\nwait 16.666666666666668\npress EraseB\nwait 1000\nquit",
         1016.666667},
        {"wait 1738.1869249999993\npress PlayB\nwait 1000\nquit", 2738.186925},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Harness h;
        auto evs = h.run(c.script);
        EXPECT_TRUE(errorsIn(evs).empty());
        EXPECT_NEAR(h.now(), c.endsAt, 1e-6);
        // After a quit the driver refuses further commands by returning false, so this tells a
        // finished script from one that merely stopped writing events.
        EXPECT_FALSE(h.driver().run("state")) << "the script ran to its quit";
    }
}

TEST(Driver, AnOpenAlertIsModalUntilTheScriptPressesOneOfItsButtons) {
    Harness h(noLevels());
    Counts c;
    countingButton(h, "B", 100, 100, c);
    std::vector<int> answers;
    h.runtime().dispatch([&] {
        h.runtime().services().dialogs->alert("Galdren", "Leave?", {"Yes", "No"},
                                              [&](int i) { answers.push_back(i); });
    });
    // Opening the alert writes an event of its own, which the empty script picks up.
    auto alerts = Harness::only(h.run(""), "alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Galdren");
    EXPECT_EQ(alerts[0]["message"], "Leave?");
    EXPECT_EQ(alerts[0]["buttons"], (Json{"Yes", "No"}));

    h.run("press B");
    EXPECT_EQ(c.presses, 0);
    // A label the alert does not have is an error and leaves the alert open, which is why "alert
    // No" can still answer it below.
    EXPECT_EQ(errorsIn(h.run("alert Maybe")).size(), 1u);
    h.run("alert No");
    // Answers count the buttons from 1 in the order given: Yes is 1 and No is 2.
    EXPECT_EQ(answers, std::vector<int>{2});
    h.run("press B");
    EXPECT_EQ(c.presses, 1);
    EXPECT_EQ(c.releases, 1);
}

TEST(Driver, AnAlertOpenedByAPressLeavesNoButtonStuckPressed) {
    Harness h(noLevels());
    Counts opened, other;
    auto opener = countingButton(h, "Opener", 200, 200, opened);
    countingButton(h, "B", 100, 100, other);
    std::vector<int> answers;
    // The spec is copied from the first button and keeps its release counter. Only the press
    // handler is replaced, and a new button is then built from the copy under the same name and
    // place.
    engine::ButtonSpec spec = opener->spec();
    spec.onPress = [&] {
        ++opened.presses;
        h.runtime().services().dialogs->alert("Galdren", "Sure?", {"OK"},
                                              [&](int i) { answers.push_back(i); });
    };
    opener->removeSelf();
    opener = h.runtime().newButton(nullptr, spec);
    opener->setName("Opener");
    opener->setPosition(200, 200);

    // The press is a down and an up. The down opens the alert, so the up arrives while the alert
    // is holding all touches and never reaches the button as a release.
    h.run("press Opener\nalert OK");
    EXPECT_EQ(opened.presses, 1);
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(opened.releases, 0);  // the finger was lifted while the alert held the touches
    EXPECT_EQ(h.object("Opener")["pressed"], false);
    EXPECT_EQ(h.object("Opener")["image"], "Opener.png");
    // The next touch is a fresh one.
    h.run("press B\npress Opener\nalert OK");
    EXPECT_EQ(other.releases, 1);
    EXPECT_EQ(opened.presses, 2);
    // Still none after the second press, because that press opens an alert of its own.
    EXPECT_EQ(opened.releases, 0);
}

TEST(Driver, StoreAdvertisingAndShareAnswersGoToTheirCallers) {
    Harness h(noLevels());
    std::vector<std::string> outcomes;
    // Two purchases are left open, so that one answer can be seen to settle one of them while the
    // other goes on waiting.
    for (int i = 0; i < 2; ++i) {
        h.globals().iap->buyItem1([&](const std::string& o) { outcomes.push_back(o); });
    }
    EXPECT_EQ(Harness::only(h.run(""), "iap").size(), 2u);
    h.run("iap purchased");
    // An answer no store gives is refused, naming those it gives; its purchase still waits.
    for (const char* odd : {"iap ok", "iap something odd", "iap Purchased", "iap purchased now"}) {
        SCOPED_TRACE(odd);
        auto refused = errorsIn(h.run(odd));
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0]["message"].get<std::string>().find(
                      "a store answers purchased, cancelled, failed or restored"),
                  std::string::npos)
            << refused[0]["message"];
    }
    // Still a single outcome after four refused answers: none of them reached a caller or used up
    // the waiting purchase.
    EXPECT_EQ(outcomes, std::vector<std::string>{"purchased"});
    h.run("iap failed");
    EXPECT_EQ(outcomes, (std::vector<std::string>{"purchased", "failed"}));
    // Both purchases are settled by now, so even a valid answer has nobody to go to and is an
    // error.
    EXPECT_EQ(errorsIn(h.run("iap purchased")).size(), 1u);

    std::vector<engine::AdEvent> ads;
    h.runtime().services().ads->init("vungle", "vid",
                                     [&](const engine::AdEvent& e) { ads.push_back(e); });
    // The last word sets the error flag: ok gives false, error gives true, and none leaves the
    // flag without a value, which is not the same as false.
    h.run("ad adEnd ok\nad adEnd error\nad adStart none");
    ASSERT_EQ(ads.size(), 3u);
    EXPECT_EQ(ads[0].type, "adEnd");
    EXPECT_EQ(ads[0].isError, std::optional<bool>(false));
    EXPECT_EQ(ads[1].isError, std::optional<bool>(true));
    EXPECT_EQ(ads[2].type, "adStart");
    EXPECT_FALSE(ads[2].isError.has_value());

    std::vector<std::string> shared;
    h.runtime().services().dialogs->share("twitter", "I solved it",
                                          [&](const std::string& o) { shared.push_back(o); });
    auto shares = Harness::only(h.run(""), "share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["service"], "twitter");
    h.run("share sent");
    EXPECT_EQ(shared, std::vector<std::string>{"sent"});
    // The first answer used up the one open share, so repeating it is an error.
    EXPECT_EQ(errorsIn(h.run("share sent")).size(), 1u);
}

TEST(Driver, DumpListsTheStageInDrawingOrder) {
    Harness h(noLevels());
    auto box = h.runtime().newGroup();
    box->setName("Box");
    box->setPosition(100, 50);
    auto inner = h.runtime().newRect(box.get(), 20, 10, {200, 100, 50});
    inner->setName("Inner");
    inner->setPosition(10, 0);
    inner->setOpacity(0.5);
    auto label = h.runtime().newText(box.get(), "< Back", {"KeepCalm-Medium", 14, 0});
    label->setName("Label");
    label->setAnchor(0, 0.5);

    Json objects = h.dump();
    std::vector<std::string> names;
    for (const auto& o : objects) names.push_back(o["name"]);
    // Gives the object's place in the dump, or the number of names when it is not listed, which
    // the check on "scenes" below makes use of.
    auto at = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_LT(at("menu2"), at("PlayB"));
    EXPECT_LT(at("PlayB"), at("Box"));  // the stage's own objects above the scene
    EXPECT_LT(at("Box"), at("Inner"));
    EXPECT_LT(at("Inner"), at("Label"));
    EXPECT_EQ(at("scenes"), static_cast<long>(names.size()));  // the scene layer is not listed

    Json in = objects[at("Inner")];
    EXPECT_EQ(in["kind"], "rect");
    EXPECT_EQ(in["parent"], "Box");
    // Positions are given in stage coordinates: the group's 100 plus the rect's own 10 in x, and
    // 50 plus 0 in y.
    EXPECT_EQ(in["x"], 110);
    EXPECT_EQ(in["y"], 50);
    EXPECT_EQ(in["width"], 20);
    EXPECT_EQ(in["height"], 10);
    EXPECT_EQ(in["opacity"], 0.5);
    EXPECT_EQ(in["rotation"], 0);
    EXPECT_EQ(in["xScale"], 1);
    EXPECT_EQ(in["yScale"], 1);
    EXPECT_EQ(in["tint"], (Json{200, 100, 50}));

    Json l = objects[at("Label")];
    EXPECT_EQ(l["kind"], "text");
    EXPECT_EQ(l["text"], "< Back");
    EXPECT_EQ(l["font"], "KeepCalm-Medium");
    EXPECT_EQ(l["fontSize"], 14);
    // Placed from its left edge: the centre lies half its own width to the right.
    EXPECT_NEAR(l["x"].get<double>(), 100 + l["width"].get<double>() / 2, 1e-6);
    // The scene's parent is reported as the stage, because the layer between them is left out of
    // the dump.
    EXPECT_EQ(h.object("menu2")["parent"], "stage");
}

TEST(Driver, QuitSendsTheExitAndEndsTheScript) {
    Harness h(noLevels());
    auto evs = h.run("quit\nstate\nsystem applicationSuspend");
    // The four saves are those of the exit, one for each saved file. Had the suspend after the
    // quit run as well, there would be eight.
    EXPECT_EQ(Harness::only(evs, "save").size(), 4u);
    EXPECT_TRUE(Harness::only(evs, "state").empty());
    // The saves are all that was written: the quit adds no event of its own, and neither later
    // command leaves so much as an error.
    EXPECT_EQ(evs.size(), 4u);
}
