// Saved-state stores: one JSON table per file, kept across runs and written whole on every system
// event but the start.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/json_store.hpp"
#include "support/harness.hpp"

namespace fs = std::filesystem;
using engine::SystemEventType;
using nlohmann::json;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

TEST_F(Store, ADamagedFileIsSetAsideAndTheDefaultIsUsed) {
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "money = 12"},
        {"a JSON array", "[1, 2, 3]"},
        {"a JSON number", "42"},
        {"empty", ""},
        {"cut short", "{\"money\": 12, \"someDefault"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(file("Vad.txt"), text);

        AppRun run(dir);
        auto t = run.stores.load("Vad");
        EXPECT_EQ(*t, kNewTable);
        EXPECT_EQ(readFile(file("Vad.txt.bad")), text);  // kept word for word

        (*t)["money"] = 3;
        run.rt.systemEvent(SystemEventType::ApplicationSuspend);
        EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 3);
        EXPECT_EQ(readFile(file("Vad.txt.bad")), text);
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{"Vad.txt", "Vad.txt.bad"}));
    }
}

TEST_F(Store, AFolderThatCannotBeWrittenKeepsTheTableInMemory) {
    // A regular file stands where a folder above the documents folder should be, so the folder
    // can be neither made nor written, even by root.
    writeFile(file("blocker"), "x");
    AppRun run((file("blocker") / "docs").string());
    auto t = run.stores.load("Vad");
    EXPECT_EQ(*t, kNewTable);
    (*t)["money"] = 9;
    run.rt.systemEvent(SystemEventType::ApplicationSuspend);
    run.rt.systemEvent(SystemEventType::ApplicationExit);
    EXPECT_TRUE(run.saved.empty());
    EXPECT_EQ((*run.stores.load("Vad"))["money"], 9);
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"blocker"});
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

TEST_F(Store, SomethingUnreadableInTheFilesPlaceIsSetAsideNotWrittenOver) {
    // A folder where the file should be cannot be read as text; whatever it holds must survive.
    fs::create_directories(file("Vad.txt"));
    writeFile(file("Vad.txt") / "keep.me", "precious");
    {
        AppRun run(dir);
        auto table = run.stores.load("Vad");
        EXPECT_EQ(*table, kNewTable);
        (*table)["money"] = 7;
        run.rt.systemEvent(SystemEventType::ApplicationExit);
    }
    EXPECT_EQ(readFile(file("Vad.txt.bad") / "keep.me"), "precious");
    EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 7);
}
