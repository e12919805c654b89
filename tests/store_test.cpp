// Saved-state stores: one JSON table per file, kept across runs, written whole at the end of the
// frame it changed in and on every system event but the start; whatever stands in a file's place
// is set aside, never read into a crash or a hang.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/json_store.hpp"
#include "engine/log.hpp"
#include "level_screen_support.hpp"
#include "support/harness.hpp"

namespace fs = std::filesystem;
using engine::SystemEventType;
using nlohmann::json;
using testing_support::Harness;

namespace {

using testing_support::readFile;

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

const json kNewTable = {{"someDefaultValue", "Anything, can be tables too"}};

// An object whose field money holds arrays inside arrays, `depth` levels in all.
std::string nestedObject(int depth) {
    return "{\"money\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// One run of the app as far as the stores see it: a runtime and a registry on a folder.
struct AppRun {
    explicit AppRun(const std::string& dir) : stores(rt, dir) {
        stores.onSaved = [this](const std::string& f) { saved.push_back(f); };
    }
    engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
    app::StoreRegistry stores;
    std::vector<std::string> saved;
};

struct Store : testing::Test {
    std::string dir = testing_support::makeTempDir("store");
    ~Store() override { fs::remove_all(dir); }
    fs::path file(const std::string& name) const { return fs::path(dir) / name; }
};

}  // namespace

TEST_F(Store, FirstRunHoldsTheDefaultAloneAndTheFirstEventWritesTheTable) {
    AppRun run(dir);
    auto table = run.stores.load("Vad");
    EXPECT_EQ(*table, kNewTable);
    EXPECT_TRUE(filesIn(dir).empty());  // nothing is written at load

    (*table)["money"] = 0;
    run.rt.systemEvent(SystemEventType::ApplicationSuspend);
    EXPECT_EQ(run.saved, std::vector<std::string>{"Vad.txt"});
    const json onDisk = json::parse(readFile(file("Vad.txt")));  // the whole text, one object
    EXPECT_EQ(onDisk, (json{{"money", 0}, {"someDefaultValue", "Anything, can be tables too"}}));
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});  // no temporary file is left
}

TEST_F(Store, TheNextRunReadsTheSameTableBack) {
    {
        AppRun first(dir);
        auto t = first.stores.load("coinsample");
        (*t)["money"] = 0;
        (*t)["nested"] = {{"a", json::array({1, "two"})}};
        first.rt.systemEvent(SystemEventType::ApplicationExit);
    }
    AppRun second(dir);
    auto t = second.stores.load("coinsample");
    EXPECT_TRUE((*t)["money"].is_number());
    EXPECT_EQ((*t)["money"], 0);
    EXPECT_EQ((*t)["nested"]["a"][1], "two");
    EXPECT_EQ((*t)["someDefaultValue"], kNewTable["someDefaultValue"]);
    EXPECT_EQ(t->size(), 3u);
}

TEST_F(Store, OnlyTheStartEventWritesNothing) {
    AppRun run(dir);
    auto t = run.stores.load("Vad");
    run.rt.systemEvent(SystemEventType::ApplicationStart);
    EXPECT_TRUE(run.saved.empty());
    EXPECT_FALSE(fs::exists(file("Vad.txt")));

    int money = 0;
    for (auto type : {SystemEventType::ApplicationSuspend, SystemEventType::ApplicationResume,
                      SystemEventType::ApplicationExit}) {
        SCOPED_TRACE(engine::systemEventName(type));
        (*t)["money"] = ++money;
        run.saved.clear();
        run.rt.systemEvent(type);
        EXPECT_EQ(run.saved, std::vector<std::string>{"Vad.txt"});
        EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], money);
    }
}

TEST_F(Store, TwoLoadsYieldOneTableAndOneEventWritesEachFileOnce) {
    AppRun run(dir);
    auto a = run.stores.load("Vad");
    auto b = run.stores.load("Vad");
    auto other = run.stores.load("coinsample");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), other.get());
    (*b)["money"] = 7;
    EXPECT_EQ((*a)["money"], 7);

    run.rt.systemEvent(SystemEventType::ApplicationSuspend);
    std::multiset<std::string> saved(run.saved.begin(), run.saved.end());
    EXPECT_EQ(saved, (std::multiset<std::string>{"Vad.txt", "coinsample.txt"}));
}

TEST_F(Store, WhateverIsNotAUsableTableIsSetAsideAndTheDefaultIsUsed) {
    struct Case {
        const char* what;
        const char* told;                                 // what the log says of it
        std::function<void(const fs::path&)> put;         // puts it in the file's place
        std::function<void(const fs::path&)> checkAside;  // what the set-aside copy holds
    };
    auto textCase = [](const char* what, const char* told, const std::string& t) {
        return Case{what, told, [t](const fs::path& p) { writeFile(p, t); },
                    [t](const fs::path& p) { EXPECT_EQ(readFile(p), t); }};
    };
    const char* notObject = "is not a JSON object";
    const Case cases[] = {
        textCase("not JSON", notObject, "money = 12"),
        textCase("a JSON array", notObject, "[1, 2, 3]"),
        textCase("a JSON number", notObject, "42"),
        textCase("empty", notObject, ""),
        textCase("cut short", notObject, "{\"money\": 12, \"someDefault"),
        // Would load, then overflow the stack of every save that prints it.
        textCase("an object nested 100,000 deep", "nests deeper than 64", nestedObject(100000)),
        textCase("an object nested 65 deep", "nests deeper than 64", nestedObject(65)),
        textCase("over 1 MiB", "is larger than 1048576 bytes",
                 "{\"money\": \"" + std::string(1 << 20, 'a') + "\"}"),
        {"a named pipe", "is a named pipe",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p))); }},
        {"a link to /dev/zero", "is a device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { EXPECT_EQ(fs::read_symlink(p), "/dev/zero"); }},
        {"a folder", "is a folder",
         [](const fs::path& p) {
             fs::create_directories(p);
             writeFile(p / "keep.me", "precious");
         },
         [](const fs::path& p) { EXPECT_EQ(readFile(p / "keep.me"), "precious"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.put(file("Vad.txt"));

        engine::LogCapture log;
        AppRun run(dir);
        auto t = run.stores.load("Vad");
        EXPECT_EQ(*t, kNewTable);
        c.checkAside(file("Vad.txt.bad"));  // kept as it was
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(file("Vad.txt").string() + " " + c.told)) << log.lines()[0];
        EXPECT_TRUE(log.contains("set aside as " + file("Vad.txt.bad").string()));

        (*t)["money"] = 3;
        run.rt.systemEvent(SystemEventType::ApplicationSuspend);
        EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 3);
        c.checkAside(file("Vad.txt.bad"));
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{"Vad.txt", "Vad.txt.bad"}));
    }
}

TEST_F(Store, TablesUpToTheLimitsAreReadAsTheyAre) {
    const std::string mebibyte = "{\"money\": \"" + std::string((1 << 20) - 13, 'a') + "\"}";
    ASSERT_EQ(mebibyte.size(), 1u << 20);
    const std::pair<const char*, std::string> cases[] = {
        {"nested 64 deep", nestedObject(64)},
        {"exactly 1 MiB", mebibyte},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        writeFile(file("Vad.txt"), text);
        AppRun run(dir);
        auto t = run.stores.load("Vad");
        EXPECT_EQ(*t, json::parse(text));
        run.rt.systemEvent(SystemEventType::ApplicationExit);
        EXPECT_EQ(json::parse(readFile(file("Vad.txt"))), json::parse(text));
        EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});
    }
}

TEST_F(Store, EverySetAsideCopyIsKept) {
    const std::string damaged[] = {"first", "[2]", "{\"third\":"};
    for (const auto& text : damaged) {
        writeFile(file("Vad.txt"), text);
        AppRun run(dir);
        run.stores.load("Vad");
        run.rt.systemEvent(SystemEventType::ApplicationExit);
    }
    EXPECT_EQ(readFile(file("Vad.txt.bad")), "first");
    EXPECT_EQ(readFile(file("Vad.txt.bad.1")), "[2]");
    EXPECT_EQ(readFile(file("Vad.txt.bad.2")), "{\"third\":");
    EXPECT_EQ(json::parse(readFile(file("Vad.txt"))), kNewTable);
}

TEST_F(Store, AChangeIsWrittenOnceAtTheEndOfTheFrameItCameIn) {
    AppRun run(dir);
    auto t = run.stores.load("Vad");
    auto other = run.stores.load("coinsample");
    run.rt.advance(41.3);  // frames with nothing changed write nothing
    EXPECT_TRUE(run.saved.empty());

    (*t)["money"] = 1;
    (*t)["money"] = 2;
    (*t)["extra"] = true;
    run.rt.advance(3.1);  // 44.4 ms: no frame yet
    EXPECT_TRUE(run.saved.empty());
    run.rt.advance(6.05);  // the frame at 50 ms
    EXPECT_EQ(run.saved, std::vector<std::string>{"Vad.txt"});
    EXPECT_EQ(
        json::parse(readFile(file("Vad.txt"))),
        (json{{"money", 2}, {"extra", true}, {"someDefaultValue", kNewTable["someDefaultValue"]}}));
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});

    run.rt.advance(57.77);
    EXPECT_EQ(run.saved.size(), 1u);  // no change, no write
    (*other)["money"] = 5;
    (*other)["money"] = json();
    other->erase("money");  // undone within the frame: nothing to write
    run.rt.advance(20.2);
    EXPECT_EQ(run.saved.size(), 1u);

    // A change made by a timer between frames is written at the next frame.
    run.rt.after(3.3, [&] { (*other)["money"] = 9; });
    run.rt.advance(4.4);
    EXPECT_EQ(run.saved.size(), 1u);
    run.rt.advance(16.7);
    EXPECT_EQ(run.saved.back(), "coinsample.txt");
    EXPECT_EQ(json::parse(readFile(file("coinsample.txt")))["money"], 9);
}

TEST_F(Store, AFailedReplaceLeavesNoTemporaryFileAndTheNextEventTriesAgain) {
    AppRun run(dir);
    auto t = run.stores.load("Vad");
    (*t)["money"] = 1;
    // Something that a file cannot replace now stands at the store's path.
    fs::create_directories(file("Vad.txt") / "in-the-way");
    run.rt.systemEvent(SystemEventType::ApplicationSuspend);
    EXPECT_TRUE(run.saved.empty());
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});

    fs::remove_all(file("Vad.txt"));
    run.rt.systemEvent(SystemEventType::ApplicationResume);
    EXPECT_EQ(run.saved, std::vector<std::string>{"Vad.txt"});
    EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 1);
}

TEST(SavedTables, TheGameKeepsItsFourTablesAcrossRuns) {
    std::string docs = testing_support::makeTempDir("runs");
    testing_support::HarnessOptions o;
    o.withLevels = false;
    o.documentsDir = docs;
    {
        testing_support::Harness first(o);
        first.run("set money 250\nset lvlc 3\nset hint 2\nset over1 1\nquit");
    }
    EXPECT_EQ(filesIn(docs),
              (std::set<std::string>{"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"}));
    testing_support::Harness second(o);
    auto st = second.state();
    EXPECT_EQ(st["money"]["money"], 250);
    EXPECT_EQ(st["lvlc"]["money"], 3);
    EXPECT_EQ(st["hint"]["money"], 2);
    EXPECT_EQ(st["over1"]["money"], 1);
    fs::remove_all(docs);
}

TEST(SavedTables, TheStartWritesNothingAndTheFirstChangeWritesItsTable) {
    testing_support::Harness h;
    auto evs = h.run("wait 500.5");
    EXPECT_TRUE(Harness::only(evs, "save").empty()) << "the defaults are no change";
    EXPECT_TRUE(filesIn(h.documentsDir()).empty());
    evs = h.run("set money 7\nset money 8\nwait 16.7");
    auto saves = Harness::only(evs, "save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["file"], "coinsample.txt");
    EXPECT_EQ(json::parse(readFile(fs::path(h.documentsDir()) / "coinsample.txt"))["money"], 8);
}

TEST(SavedTables, ATemporaryFileLeftByAKilledRunIsRemovedAtStart) {
    std::string docs = testing_support::makeTempDir("stale");
    writeFile(fs::path(docs) / "coinsample.txt.tmp", "{\"money\": 12");
    writeFile(fs::path(docs) / "Vad.txt", "{\"money\": 5}");
    testing_support::HarnessOptions o;
    o.documentsDir = docs;
    {
        testing_support::Harness h(o);
        EXPECT_EQ(filesIn(docs), std::set<std::string>{"Vad.txt"});
        EXPECT_EQ(h.state()["lvlc"]["money"], 5);
        EXPECT_EQ(h.state()["money"]["money"], 0);
    }
    fs::remove_all(docs);
}

TEST(SavedTables, AFolderThatCannotHoldSavesIsToldOnceAndTheGameGoesOn) {
    const fs::path base = testing_support::makeTempDir("nosave");
    writeFile(base / "file", "x");
    fs::create_directories(base / "read-only");
    fs::permissions(base / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path docs;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"the documents path is a file", base / "file", "Not a directory"},
        {"a file on the way to it", base / "file" / "docs", "Not a directory"},
    };
    // Root writes into a read-only folder all the same.
    if (geteuid() != 0)
        cases.push_back({"a read-only folder", base / "read-only", "Permission denied"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        testing_support::HarnessOptions o;
        o.documentsDir = c.docs.string();
        testing_support::Harness h(o);
        auto evs = h.run("goto game1\n" + level_screen_test::kSolveLevel1 +
                         "wait 2500.5\nsystem applicationSuspend\nset money 6\nwait 40.2\n"
                         "system applicationResume");
        EXPECT_TRUE(Harness::only(evs, "save").empty());
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        EXPECT_NE(line.find((c.docs / "coinsample.txt").string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // The game went on: the next level came, the balance is as set.
        auto st = h.state();
        EXPECT_EQ(st["scene"], "game2");
        EXPECT_EQ(st["money"]["money"], 6);
    }

    // Told again only after a save has worked in between.
    engine::LogCapture log;
    testing_support::HarnessOptions o;
    o.documentsDir = (base / "file").string();
    testing_support::Harness h(o);
    h.run("set money 1\nwait 20.5\nset money 2\nwait 20.5");
    EXPECT_EQ(log.lines().size(), 1u);
    fs::remove(base / "file");
    auto saves = Harness::only(h.run("set money 3\nwait 20.5"), "save");
    EXPECT_EQ(saves.size(), 1u);
    fs::remove_all(base / "file");
    writeFile(base / "file", "x");
    h.run("set money 4\nwait 20.5\nset money 5\nwait 20.5");
    EXPECT_EQ(log.lines().size(), 2u);
    fs::permissions(base / "read-only", fs::perms::owner_all);
    fs::remove_all(base);
}
