// Saved-state stores: one JSON table per file, kept across runs, written whole at the end of the
// turn it changed in and on every system event but the start; whatever stands in a file's place
// is set aside, never read into a crash or a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/folder_lock.hpp"
#include "app/json_store.hpp"
#include "app/save_journal.hpp"
#include "app/saved_file.hpp"
#include "engine/log.hpp"
#include "level_screen_support.hpp"
#include "support/harness.hpp"
#include "support/open_fault.hpp"

namespace fs = std::filesystem;
using engine::SystemEventType;
using nlohmann::json;
using testing_support::Harness;
using testing_support::OpenFault;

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
    explicit AppRun(const std::string& dir) : lock(dir), stores(rt, lock.folder()) {
        stores.onSaved = [this](const std::string& f) { saved.push_back(f); };
    }
    engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
    app::FolderLock lock;
    app::StoreRegistry stores;
    std::vector<std::string> saved;
};

// While it lives, files are opened with the rights of another user (for a test run by root).
class ActingAs {
  public:
    explicit ActingAs(uid_t user) : acting_(seteuid(user) == 0) {}
    ~ActingAs() {
        if (acting_ && seteuid(0) != 0) std::abort();
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    bool acting() const { return acting_; }

  private:
    bool acting_;
};

// A listening socket at p, as a program that talks through the file system leaves.
void bindSocket(const fs::path& p) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, p.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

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
        const char* at = "Vad.txt";  // or the temporary's place, where it would block every save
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
        // The parser would stop at the NUL and take what comes before for the whole file.
        textCase("text after a NUL", "holds a NUL byte",
                 std::string("{\"money\":77}\0garbage", 21)),
        textCase("a NUL alone after the object", "holds a NUL byte",
                 std::string("{\"money\":77}\0", 13)),
        textCase("text after the object", notObject, "{\"money\":77} {}"),
        // Would load, then overflow the stack of every save that prints it.
        textCase("an object nested 100,000 deep", "nests deeper than 64", nestedObject(100000)),
        textCase("an object nested 65 deep", "nests deeper than 64", nestedObject(65)),
        // A double's range ends near 1.8e308: the parser has no value to give it.
        textCase("a number out of range", "holds a number out of range",
                 "{\"money\":500,\"big\":1e400}"),
        textCase("over 2 MiB", "is larger than 2097152 bytes",
                 "{\"money\": \"" + std::string(2 << 20, 'a') + "\"}"),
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
        {"a socket", "is a socket rather than a file", bindSocket,
         [](const fs::path& p) { EXPECT_TRUE(fs::is_socket(fs::symlink_status(p))); }},
        {"a link to itself", "is a link that leads round in a loop",
         [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         [](const fs::path& p) { EXPECT_EQ(fs::read_symlink(p), "Vad.txt"); }},
        {"a folder at the temporary file's place", "is a folder in the way of saves",
         [](const fs::path& p) {
             fs::create_directories(p);
             writeFile(p / "keep.me", "precious");
         },
         [](const fs::path& p) { EXPECT_EQ(readFile(p / "keep.me"), "precious"); }, "Vad.txt.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.put(file(c.at));
        const std::string aside = std::string(c.at) + ".bad";

        engine::LogCapture log;
        AppRun run(dir);
        auto t = run.stores.load("Vad");
        EXPECT_EQ(*t, kNewTable);
        c.checkAside(file(aside));  // kept as it was
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(file(c.at).string() + " " + c.told)) << log.lines()[0];
        EXPECT_TRUE(log.contains("set aside as " + file(aside).string()));

        (*t)["money"] = 3;
        run.rt.systemEvent(SystemEventType::ApplicationSuspend);
        EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 3);
        c.checkAside(file(aside));
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{"Vad.txt", aside}));
    }
}

// The four files are one state: beside a file the game cannot read, which may hold anything (a
// level 50 that a hint bought on level 1 would then belong to), nothing is saved at all.
TEST_F(Store, AFileThatCannotBeReadStopsEverySaveOfTheRunFromTheStartWhateverItsTable) {
    const std::string good = "{\"money\": 500}";
    struct Case {
        const char* what;
        const char* table;  // whose file cannot be read
        int err;            // injected on opening the file; 0: made for real
    };
    std::vector<Case> cases = {
        {"no permission", "coinsample", EACCES},    {"not permitted", "Vad", EPERM},
        {"a read-only file system", "hint", EROFS}, {"a disk error", "over1", EIO},
        {"too many open files", "Vad", EMFILE},
    };
    // Root reads every file whatever its mode; the game's player would not, so root plays one.
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;
    cases.push_back(
        {root ? "a file of another user with mode 600" : "a file with mode 000", "hint", 0});
    const std::vector<std::string> tables = {"coinsample", "Vad", "hint", "over1"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path unread = file(std::string(c.table) + ".txt");
        writeFile(unread, good);
        writeFile(file("Vad.txt.tmp"), "{\"money\":");  // left by a killed run: stays too
        if (c.table != std::string("Vad")) writeFile(file("Vad.txt"), "{\"money\": 3}");
        const std::set<std::string> before = filesIn(dir);
        std::optional<OpenFault> fault;
        std::optional<ActingAs> player;
        if (c.err) {
            fault.emplace(unread, c.err);
        } else if (root) {
            fs::permissions(unread, fs::perms::owner_read | fs::perms::owner_write);
            // Open to all, as it must be for the game to save there at all.
            fs::permissions(dir, fs::perms::all);
            player.emplace(nobody);
            ASSERT_TRUE(player->acting());
        } else {
            fs::permissions(unread, fs::perms::none);
        }
        const std::string reason = std::strerror(c.err ? c.err : EACCES);
        {
            engine::LogCapture log;
            AppRun run(dir);
            // The unreadable table loaded last: the others were read knowing of it.
            std::vector<std::string> order;
            for (const auto& t : tables)
                if (t != c.table) order.push_back(t);
            order.push_back(c.table);
            std::map<std::string, app::SaveTable> t;
            for (const auto& name : order) t[name] = run.stores.load(name);
            EXPECT_EQ(*t[c.table], kNewTable);  // the defaults, not what the file may hold
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(unread.string() + " cannot be read: " + reason +
                                     "; it is left as it is, and the game saves nothing this run"))
                << log.lines()[0];
            run.rt.systemEvent(SystemEventType::ApplicationStart);

            // The game plays on in memory: a change of another table, then a win's change of
            // several, a suspend, and no retry either (no write failed).
            (*t[order[0]])["money"] = 8;
            run.rt.advance(1000 / 60.0 + 0.1);
            (*t[c.table])["money"] = 7;
            (*t[order[1]])["money"] = 9;
            run.rt.advance(1000 / 60.0 + 0.1);
            run.rt.systemEvent(SystemEventType::ApplicationSuspend);
            run.rt.advance(20000.5);
            EXPECT_EQ((*t[c.table])["money"], 7);
            EXPECT_TRUE(run.saved.empty());
            ASSERT_EQ(log.lines().size(), 1u);
            // What the tables gained in memory is named at the exit, and the run counts as lossy.
            run.rt.systemEvent(SystemEventType::ApplicationExit);
            ASSERT_EQ(log.lines().size(), 2u);
            EXPECT_TRUE(log.contains("cannot save " + order[0] + ".txt, " + order[1] + ".txt and " +
                                     c.table + ".txt in"))
                << log.lines()[1];
            EXPECT_TRUE(log.contains(std::string(c.table) + ".txt cannot be read: " + reason))
                << log.lines()[1];
            EXPECT_TRUE(run.stores.lostChanges());
        }
        player.reset();
        fault.reset();
        fs::permissions(unread, fs::perms::owner_all);
        EXPECT_EQ(readFile(unread), good);
        EXPECT_EQ(filesIn(dir), before);
    }
}

TEST_F(Store, ARunThatCouldNotReadATableButChangedNothingLosesNothing) {
    writeFile(file("hint.txt"), "{\"money\": 1}");
    OpenFault unreadable(file("hint.txt"), EIO);
    engine::LogCapture log;
    AppRun run(dir);
    for (const char* name : {"coinsample", "Vad", "hint", "over1"}) run.stores.load(name);
    run.rt.systemEvent(SystemEventType::ApplicationStart);
    run.rt.advance(100);
    run.rt.systemEvent(SystemEventType::ApplicationExit);
    EXPECT_FALSE(run.stores.lostChanges());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"hint.txt"});
}

TEST_F(Store, AFolderThatCannotBeReadIsToldAsThatAndItsTablesAreNamedAtTheExit) {
    writeFile(file("coinsample.txt"), "{\"money\": 500}");
    const bool root = geteuid() == 0;
    fs::permissions(dir, fs::perms::none);
    {
        // Root searches every folder whatever its mode; the game's player would not.
        std::optional<ActingAs> player;
        if (root) player.emplace(65534);
        ASSERT_TRUE(!root || player->acting());
        engine::LogCapture log;
        AppRun run(dir);
        std::vector<app::SaveTable> tables;
        for (const char* name : {"coinsample", "Vad", "hint", "over1"})
            tables.push_back(run.stores.load(name));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("the documents folder " + dir + " cannot be read"))
            << log.lines()[0];
        (*tables[0])["money"] = 510;
        (*tables[1])["money"] = 2;
        run.rt.advance(17);
        run.rt.systemEvent(SystemEventType::ApplicationExit);
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_TRUE(log.contains("cannot save coinsample.txt and Vad.txt in")) << log.lines()[1];
        EXPECT_TRUE(log.contains("the folder cannot be read")) << log.lines()[1];
        EXPECT_TRUE(run.stores.lostChanges());
        EXPECT_TRUE(run.saved.empty());
    }
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(readFile(file("coinsample.txt")), "{\"money\": 500}");
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"coinsample.txt"});
}

TEST_F(Store, AFailedSaveIsTriedAgainOnItsOwnUntilItWorks) {
    engine::LogCapture log;
    AppRun run(dir);
    auto t = run.stores.load("Vad");
    OpenFault full(file("Vad.txt.tmp"), ENOSPC);
    (*t)["money"] = 1;
    run.rt.advance(17);  // the frame's save fails
    EXPECT_TRUE(run.saved.empty());
    EXPECT_EQ(full.tries(), 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("No space left on device")) << log.lines()[0];

    // Tried again after 1 s, then after 2, 4, 8 and 16 s, and every 16 s from then on.
    const std::pair<double, int> triesBy[] = {
        {999, 1}, {1000.5, 2}, {3000.5, 3}, {7000.5, 4}, {15000.5, 5}, {31000.5, 6}, {47000.5, 7},
    };
    double at = 17;
    for (const auto& [until, tries] : triesBy) {
        run.rt.advance(17 + until - at);
        at = 17 + until;
        EXPECT_EQ(full.tries(), tries) << "by " << until << " ms after the failure";
    }
    EXPECT_TRUE(run.saved.empty());
    EXPECT_EQ(log.lines().size(), 1u);  // told once

    // Space comes back: the next try writes what the game holds, with no change to prompt it.
    full.failWith(0);
    (*t)["money"] = 2;
    run.rt.systemEvent(SystemEventType::ApplicationSuspend);  // a save on its way works too
    EXPECT_EQ(run.saved.size(), 1u);
    run.rt.advance(17);
    run.saved.clear();
    full.failWith(ENOSPC);
    (*t)["money"] = 3;
    run.rt.systemEvent(SystemEventType::ApplicationSuspend);
    EXPECT_EQ(log.lines().size(), 2u);  // told again: a save worked in between
    full.failWith(0);
    run.rt.advance(999);
    EXPECT_TRUE(run.saved.empty());
    run.rt.advance(2);  // 1 s again, not the 16 s it had grown to
    EXPECT_EQ(run.saved, std::vector<std::string>{"Vad.txt"});
    EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 3);
    const int tries = full.tries();
    run.rt.advance(60000);
    EXPECT_EQ(full.tries(), tries);  // nothing left to try
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});
}

// A window's player sees no terminal: the registry tells a listener, once a run and at the end of
// a turn, when progress stops being saved, and has the exit's line for what would be lost now.
TEST_F(Store, ThePlayerIsToldOnceWhenProgressStopsBeingSavedAndTheUnsavedLineIsTheExits) {
    enum class Fault { UnreadableAtStart, SavesKeepFailing, ARetryMends };
    struct Case {
        const char* what;
        Fault fault;
        int toldAtMs;  // -1: never told
        const char* told;
    };
    const Case cases[] = {
        {"a table it cannot read", Fault::UnreadableAtStart, 0, "(hint.txt cannot be read"},
        {"a save whose retry fails too", Fault::SavesKeepFailing, 1017,
         "cannot save its progress in "},
        {"a save its retry mends", Fault::ARetryMends, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(file("hint.txt"), "{\"money\": 1}");
        std::optional<OpenFault> fault;
        if (c.fault == Fault::UnreadableAtStart) fault.emplace(file("hint.txt"), EIO);
        engine::LogCapture log;
        AppRun run(dir);
        std::vector<app::SaveTable> tables;
        for (const char* name : {"coinsample", "Vad", "hint", "over1"})
            tables.push_back(run.stores.load(name));
        // Set once the game is made, as the window does: a line owed is told all the same.
        run.rt.advance(10);
        std::vector<std::pair<double, std::string>> told;
        double now = 10;
        run.stores.onNotSaving = [&](const std::string& line) { told.emplace_back(now, line); };
        run.rt.systemEvent(SystemEventType::ApplicationStart);
        EXPECT_EQ(run.stores.unsavedLine(), "") << "nothing was changed yet";
        if (c.fault != Fault::UnreadableAtStart) fault.emplace(file("Vad.txt.tmp"), ENOSPC);
        (*tables[1])["money"] = 2;
        for (; now < 20000; now += 17) {
            if (c.fault == Fault::ARetryMends && now > 500) fault->failWith(0);
            run.rt.advance(17);
        }
        if (c.toldAtMs < 0) {
            EXPECT_TRUE(told.empty()) << told[0].second;
            EXPECT_EQ(run.stores.unsavedLine(), "");
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NEAR(told[0].first, c.toldAtMs, 17);
            EXPECT_NE(told[0].second.find(c.told), std::string::npos) << told[0].second;
            EXPECT_NE(told[0].second.find(dir), std::string::npos) << told[0].second;
            EXPECT_NE(told[0].second.find("what is played now is lost when the game closes"),
                      std::string::npos)
                << told[0].second;
            const std::string owed = run.stores.unsavedLine();
            EXPECT_NE(owed.find("cannot save Vad.txt in " + dir + " as the game quits ("),
                      std::string::npos)
                << owed;
            // The exit writes every table: through the journal, the change can still be kept.
            run.rt.systemEvent(SystemEventType::ApplicationExit);
            const bool lost = c.fault == Fault::UnreadableAtStart;
            EXPECT_EQ(run.stores.lostChanges(), lost);
            EXPECT_EQ(run.stores.unsavedLine(), lost ? log.lines().back() : "");
        }
    }
}

// A table of `bytes` bytes as the game writes it.
std::string tableOfSize(std::size_t bytes) {
    return "{\"money\":\"" + std::string(bytes - 12, 'a') + "\"}";
}

TEST_F(Store, TablesUpToTheLimitsAreReadAsTheyAreAndWhatTheGameGrowsReadsBack) {
    const std::pair<const char*, std::string> cases[] = {
        {"nested 64 deep", nestedObject(64)},
        {"exactly 1 MiB", tableOfSize(1 << 20)},
        {"exactly 2 MiB less a win's growth", tableOfSize((2 << 20) - 12)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        ASSERT_EQ(json::parse(text).dump(), text);
        writeFile(file("Vad.txt"), text);
        {
            AppRun run(dir);
            auto t = run.stores.load("Vad");
            EXPECT_EQ(*t, json::parse(text));
            (*t)["lvl"] = 2;  // a win: the table grows past the size it was read at
            run.rt.systemEvent(SystemEventType::ApplicationExit);
            EXPECT_FALSE(run.stores.lostChanges());
        }
        AppRun next(dir);
        json grown = json::parse(text);
        grown["lvl"] = 2;
        EXPECT_EQ(*next.stores.load("Vad"), grown);
        EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});
    }
}

TEST_F(Store, ATableGrownPastWhatTheNextStartReadsIsNotWrittenAndTheExitNamesIt) {
    const std::string text = tableOfSize(2 << 20);
    writeFile(file("Vad.txt"), text);
    engine::LogCapture log;
    AppRun run(dir);
    auto t = run.stores.load("Vad");
    (*t)["lvl"] = 2;
    run.rt.advance(17);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("larger than 2097152 bytes")) << log.lines()[0];
    run.rt.systemEvent(SystemEventType::ApplicationExit);
    EXPECT_TRUE(run.stores.lostChanges());
    EXPECT_TRUE(log.contains("cannot save Vad.txt")) << log.lines().back();
    EXPECT_EQ(readFile(file("Vad.txt")), text);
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

TEST_F(Store, AChangeIsWrittenOnceAtTheEndOfTheTurnItCameIn) {
    AppRun run(dir);
    auto t = run.stores.load("Vad");
    auto other = run.stores.load("coinsample");
    run.rt.advance(41.3);  // turns with nothing changed write nothing
    EXPECT_TRUE(run.saved.empty());

    (*t)["money"] = 1;
    (*t)["money"] = 2;
    (*t)["extra"] = true;
    EXPECT_TRUE(run.saved.empty());
    run.rt.advance(3.1);  // a turn shorter than a frame, with no frame in it
    EXPECT_EQ(run.saved, std::vector<std::string>{"Vad.txt"});
    EXPECT_EQ(
        json::parse(readFile(file("Vad.txt"))),
        (json{{"money", 2}, {"extra", true}, {"someDefaultValue", kNewTable["someDefaultValue"]}}));
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"Vad.txt"});

    run.rt.advance(57.77);
    EXPECT_EQ(run.saved.size(), 1u);  // no change, no write
    (*other)["money"] = 5;
    (*other)["money"] = json();
    other->erase("money");  // undone within the turn: nothing to write
    run.rt.advance(20.2);
    EXPECT_EQ(run.saved.size(), 1u);

    // A change made by a timer between frames is written at the end of the turn it fired in,
    // and one made by a backend's answer at the end of its dispatch.
    run.rt.after(3.3, [&] { (*other)["money"] = 9; });
    run.rt.advance(4.4);
    EXPECT_EQ(run.saved.back(), "coinsample.txt");
    EXPECT_EQ(json::parse(readFile(file("coinsample.txt")))["money"], 9);
    run.rt.dispatch([&] { (*t)["money"] = 3; });
    EXPECT_EQ(run.saved.back(), "Vad.txt");
    EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 3);
    // A turn inside another ends with it: one write for both changes.
    run.rt.dispatch([&] {
        (*t)["money"] = 4;
        run.rt.advance(1);
        EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 3);
        (*t)["money"] = 5;
    });
    EXPECT_EQ(run.saved.size(), 4u);
    EXPECT_EQ(json::parse(readFile(file("Vad.txt")))["money"], 5);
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
    // Every command is a turn: each set is on the disk before the next command runs.
    evs = h.run("set money 7\nset money 8\nwait 16.7");
    auto saves = Harness::only(evs, "save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]["file"], "coinsample.txt");
    EXPECT_EQ(saves[1]["file"], "coinsample.txt");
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

// A folder the game holds but cannot write in (a full disk, a folder made read-only) is told once,
// and the game goes on; a documents path it cannot hold at all is refused at the start (see
// one_game_per_folder_test.cpp).
TEST(SavedTables, AFolderThatCannotHoldSavesIsToldOnceAndTheGameGoesOn) {
    const fs::path base = testing_support::makeTempDir("nosave");
    fs::create_directories(base / "full");
    fs::create_directories(base / "read-only");
    fs::permissions(base / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path docs;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a full disk", base / "full", "No space left on device"},
    };
    // Root writes into a read-only folder all the same.
    if (geteuid() != 0)
        cases.push_back({"a read-only folder", base / "read-only", "Permission denied"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A win changes two tables: they go out through the journal.
        OpenFault full(c.docs / (std::string(app::kJournalFile) + ".tmp"), ENOSPC);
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
        // The two tables the win changed, in the folder, and the path that failed and why.
        EXPECT_NE(line.find("cannot save coinsample.txt and Vad.txt in " + c.docs.string() + " ("),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // The game went on: the next level came, the balance is as set.
        auto st = h.state();
        EXPECT_EQ(st["scene"], "game2");
        EXPECT_EQ(st["money"]["money"], 6);
    }

    // Told again only after a save has worked in between.
    OpenFault full(base / "full" / "coinsample.txt.tmp", ENOSPC);
    engine::LogCapture log;
    testing_support::HarnessOptions o;
    o.documentsDir = (base / "full").string();
    testing_support::Harness h(o);
    h.run("set money 1\nwait 20.5\nset money 2\nwait 20.5");
    EXPECT_EQ(log.lines().size(), 1u);
    full.failWith(0);
    auto saves = Harness::only(h.run("set money 3\nwait 20.5"), "save");
    EXPECT_EQ(saves.size(), 1u);
    full.failWith(ENOSPC);
    h.run("set money 4\nwait 20.5\nset money 5\nwait 20.5");
    EXPECT_EQ(log.lines().size(), 2u);
    fs::permissions(base / "read-only", fs::perms::owner_all);
    fs::remove_all(base);
}
