// A change that spans saved tables reaches the disk whole: killed at any system call of its save,
// or cut off by a power cut at any byte of its journal or files, the next start reads the state
// before the change or after it, never a mix.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "app/folder_lock.hpp"
#include "app/json_store.hpp"
#include "app/save_journal.hpp"
#include "engine/log.hpp"
#include "level_screen_support.hpp"
#include "support/harness.hpp"
#include "support/open_fault.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::readFile;

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Runs a program with its standard input from `in` and its output and errors into files.
// Returns its exit status, or -2 when a signal ended it.
int runProgram(const std::vector<std::string>& args, const fs::path& in, const fs::path& out,
               const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv = args;
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    const bool spawned = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned || waitpid(pid, &status, 0) != pid) return -3;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// The saved values a state event shows: the coins, the hints bought, the level, over1.
json progressOf(const json& state) {
    return json::array({state["money"]["money"], state["hint"]["money"], state["lvlc"]["money"],
                        state["over1"]["money"]});
}

std::vector<json> statesIn(const fs::path& out) {
    std::vector<json> found;
    std::istringstream lines(readFile(out.string()));
    for (std::string line; std::getline(lines, line);) {
        json e = json::parse(line, nullptr, false);
        if (e.is_object() && e.value("ev", "") == "state") found.push_back(progressOf(e));
    }
    return found;
}

// What the next start of the real game reads from a documents folder.
json nextStartReads(const fs::path& docs, const fs::path& work) {
    writeFile(work / "read", "state\nquit\n");
    int status = runProgram({GALDREN_BINARY, "--headless", "--documents", docs.string()},
                            work / "read", work / "read.out", work / "read.err");
    auto states = statesIn(work / "read.out");
    if (status != 0 || states.size() != 1)
        return "the next start failed: " + readFile(work / "read.err");
    return states[0];
}

// A hint bought on level 1, then level 1 won: each changes two or three tables in one frame.
const std::string kPlay =
    "press PlayB\nwait 512.25\nstate\npress HintB\npress RevealB\n"
    "wait 600.5\nstate\n" +
    level_screen_test::kSolveLevel1 + "wait 17.3\nstate\nquit\n";
// The calls a save makes, as the system names them: every file is named through the folder's
// descriptor, a set-aside copy without replacing another.
const char* const kSaveCalls[] = {"openat", "write", "fsync", "renameat", "renameat2", "unlinkat"};

bool straceCanInject() {
    fs::path none = "/dev/null";
    return runProgram({"strace", "-o", "/dev/null", "-e", "trace=getpid", "-e",
                       "inject=getpid:error=EPERM", "true"},
                      none, none, none) == 0;
}

// strace that sees only the calls that touch the saved files of a folder: they alone are
// counted as a kill is injected, since other threads' calls of the same kind come in a different
// number from run to run. A sanitized build's leak check cannot run under a tracer; the rest of it
// can.
std::vector<std::string> tracingSaves(const fs::path& docs) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                    (asan && *asan ? ":" : "") + "detect_leaks=0";
    std::vector<std::string> args = {"strace", "-E", noLeakCheck, "-f", "-P", docs.string()};
    for (std::string file :
         {std::string("coinsample.txt"), std::string("Vad.txt"), std::string("hint.txt"),
          std::string("over1.txt"), std::string(app::kJournalFile)}) {
        for (const std::string& name : {file, file + ".tmp"})
            args.insert(args.end(), {"-P", (docs / name).string()});
    }
    return args;
}

struct Round {
    std::string call;
    int when;          // the call's number among its kind
    std::string line;  // the call as the trace showed it
    int status = 0;    // the killed or failed run's
    std::string err;   // what it said
    json read;         // what the next start read
    std::set<std::string> left;
};

class KilledSave : public ::testing::Test {
  protected:
    ~KilledSave() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the script once on a copy of `base`, traced: one round for every call it makes of
    // the saved files. Its events go to `out`.
    std::vector<Round> roundsOf(const fs::path& base, const fs::path& script, const fs::path& out) {
        const fs::path traced = dir / "traced";
        fs::remove_all(traced);
        fs::copy(base, traced);
        std::vector<std::string> args = tracingSaves(traced);
        args.insert(args.end(), {"-o", (dir / "trace").string(), "-e",
                                 "trace=openat,write,fsync,renameat,renameat2,unlinkat",
                                 GALDREN_BINARY, "--headless", "--documents", traced.string()});
        EXPECT_EQ(runProgram(args, script, out, dir / "traced.err"), 0)
            << readFile(dir / "traced.err");
        std::vector<Round> rounds;
        std::map<std::string, int> count;
        std::istringstream trace(readFile(dir / "trace"));
        for (std::string line; std::getline(trace, line);) {
            for (const char* call : kSaveCalls) {
                if (line.find(std::string(" ") + call + "(") == std::string::npos) continue;
                rounds.push_back({call, ++count[call], line, 0, "", json(), {}});
            }
        }
        return rounds;
    }
    // Every round: the script on a copy of `base` with `inject` (strace's) at its call; then the
    // next start.
    void inject(std::vector<Round>& rounds, const fs::path& base, const fs::path& script,
                const std::string& what) {
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < rounds.size();) {
                Round& r = rounds[i];
                const fs::path round = dir / ("round" + std::to_string(i));
                const fs::path docs = round / "docs";
                fs::create_directories(round);
                fs::copy(base, docs);
                std::vector<std::string> args = tracingSaves(docs);
                args.insert(args.end(),
                            {"-o", "/dev/null", "-e", "trace=" + r.call, "-e",
                             "inject=" + r.call + ":" + what + ":when=" + std::to_string(r.when),
                             GALDREN_BINARY, "--headless", "--documents", docs.string()});
                r.status = runProgram(args, script, round / "out", round / "err");
                r.err = readFile(round / "err");
                r.read = nextStartReads(docs, round);
                r.left = filesIn(docs);
                std::error_code ec;
                fs::remove_all(round, ec);
            }
        };
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i) workers.emplace_back(work);
        for (auto& w : workers) w.join();
    }
    // The documents a first run leaves with 200 coins: where every round of a win and a hint
    // purchase starts.
    bool startWith200Coins(const fs::path& base) {
        writeFile(dir / "setup", "set money 200\nquit\n");
        return runProgram({GALDREN_BINARY, "--headless", "--documents", base.string()},
                          dir / "setup", dir / "setup.out", dir / "setup.err") == 0;
    }
    void kill(std::vector<Round>& rounds, const fs::path& base, const fs::path& script) {
        inject(rounds, base, script, "signal=SIGKILL");
        for (const auto& r : rounds) {
            SCOPED_TRACE("killed at " + r.call + " number " + std::to_string(r.when));
            // strace ends as its program did: by the signal, or with 128 and its number.
            EXPECT_TRUE(r.status == -2 || r.status == 128 + SIGKILL) << "status " << r.status;
            // The start finished or discarded what the kill left.
            EXPECT_EQ(r.left, (std::set<std::string>{"coinsample.txt", "Vad.txt", "hint.txt",
                                                     "over1.txt"}));
        }
    }
    fs::path dir = testing_support::makeTempDir("killed");
};

}  // namespace

TEST_F(KilledSave, AKillAtAnyCallOfAWinOrAHintPurchaseLeavesTheStateBeforeOrAfterIt) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    if (!straceCanInject()) GTEST_SKIP() << "strace is missing or may not trace here (ptrace)";
    const fs::path base = dir / "base";
    ASSERT_TRUE(startWith200Coins(base));
    writeFile(dir / "play", kPlay);
    std::vector<Round> rounds = roundsOf(base, dir / "play", dir / "traced.out");
    const std::vector<json> expected = statesIn(dir / "traced.out");
    ASSERT_EQ(expected.size(), 3u);  // before the purchase, after it, after the win
    EXPECT_EQ(expected[0], json::array({200, 0, 0, 0}));
    EXPECT_EQ(expected[1], json::array({101, 1, 0, 0}));
    EXPECT_EQ(expected[2], json::array({111, 0, 2, 0}));
    ASSERT_GT(rounds.size(), 40u) << "the save's calls were not found in the trace";

    kill(rounds, base, dir / "play");
    RecordProperty("kills", static_cast<int>(rounds.size()));
    std::set<json> seen;
    for (const auto& r : rounds) {
        EXPECT_TRUE(r.read == expected[0] || r.read == expected[1] || r.read == expected[2])
            << "killed at " << r.call << " number " << r.when << ": " << r.read;
        seen.insert(r.read);
    }
    // The kills fell before, between and after both changes.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(KilledSave, AFailureAtAnyCallOfAWinOrAHintPurchaseIsToldAndNeverLeavesAMix) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    if (!straceCanInject()) GTEST_SKIP() << "strace is missing or may not trace here (ptrace)";
    const fs::path base = dir / "base";
    ASSERT_TRUE(startWith200Coins(base));
    writeFile(dir / "play", kPlay);
    std::vector<Round> calls = roundsOf(base, dir / "play", dir / "traced.out");
    const std::vector<json> expected = statesIn(dir / "traced.out");
    ASSERT_EQ(expected.size(), 3u);
    // The start's reads are left out: a table whose file cannot be read is never written (the
    // store's own tests), and one of those is the rest of this test's business.
    std::vector<Round> rounds;
    for (const char* error : {"EIO", "ENOSPC"}) {
        std::vector<Round> these;
        for (const auto& r : calls)
            if (r.call != "openat" || r.line.find("O_RDONLY") == std::string::npos)
                these.push_back(r);
        inject(these, base, dir / "play", std::string("error=") + error);
        for (auto& r : these) r.call += std::string(" failing with ") + error;
        rounds.insert(rounds.end(), these.begin(), these.end());
    }
    ASSERT_GT(rounds.size(), 40u);
    RecordProperty("failures", static_cast<int>(rounds.size()));
    int told = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.call + " number " + std::to_string(r.when) + ": " + r.line);
        // A run that ends well saved everything; one that did not says what it lost.
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.err;
        if (r.status == 0) {
            EXPECT_EQ(r.read, expected[2]) << r.err;
        } else {
            EXPECT_NE(r.err.find("as the game quits"), std::string::npos) << r.err;
            EXPECT_TRUE(r.read == expected[0] || r.read == expected[1] || r.read == expected[2])
                << r.read << r.err;
        }
        told += r.err.find("cannot save") != std::string::npos;
        EXPECT_EQ(r.err.find("cut off"), std::string::npos) << r.err;
    }
    EXPECT_GT(told, 0) << "no injected failure was told";
}

TEST_F(KilledSave, AKillWhileTheStartFinishesAJournalIsFinishedByTheStartAfter) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    if (!straceCanInject()) GTEST_SKIP() << "strace is missing or may not trace here (ptrace)";
    // A win's journal, whole, and no file of it in place yet.
    const fs::path base = dir / "base";
    fs::create_directories(base);
    writeFile(base / "coinsample.txt", "{\"money\":101}");
    writeFile(base / "hint.txt", "{\"money\":1}");
    writeFile(base / app::kJournalFile, app::encodeJournal({{"coinsample.txt", "{\"money\":111}"},
                                                            {"Vad.txt", "{\"money\":2}"},
                                                            {"hint.txt", "{\"money\":0}"}}));
    writeFile(dir / "look", "state\nquit\n");
    std::vector<Round> rounds = roundsOf(base, dir / "look", dir / "traced.out");
    ASSERT_EQ(statesIn(dir / "traced.out"), std::vector<json>{json::array({111, 0, 2, 0})});
    ASSERT_GT(rounds.size(), 10u) << "the start's calls were not found in the trace";
    kill(rounds, base, dir / "look");
    RecordProperty("kills", static_cast<int>(rounds.size()));
    for (const auto& r : rounds) {
        EXPECT_EQ(r.read, json::array({111, 0, 2, 0}))
            << "killed at " << r.call << " number " << r.when;
    }
}

namespace {

// One start of the stores on a folder: what the four tables hold.
json storesRead(const fs::path& docs) {
    engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
    app::FolderLock lock(docs.string());
    app::StoreRegistry stores(rt, lock.folder());
    json out = json::array();
    for (const char* name : {"coinsample", "hint", "Vad"})
        out.push_back((*stores.load(name))["money"]);
    return out;
}

class PowerCut : public ::testing::Test {
  protected:
    ~PowerCut() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The folder as the change found it: the tables before a win.
    void before() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [file, text] : kBefore) writeFile(dir / file, text);
    }
    fs::path dir = testing_support::makeTempDir("powercut");
    const app::JournalEntries kBefore = {{"coinsample.txt", "{\"money\":101}"},
                                         {"hint.txt", "{\"money\":1}"},
                                         {"Vad.txt", "{\"money\":0}"}};
    const app::JournalEntries kAfter = {{"coinsample.txt", "{\"money\":111}"},
                                        {"hint.txt", "{\"money\":0}"},
                                        {"Vad.txt", "{\"money\":2}"}};
    const json kReadBefore = json::array({101, 1, 0});
    const json kReadAfter = json::array({111, 0, 2});
};

}  // namespace

TEST_F(PowerCut, AJournalTornAtAnyLengthIsDiscardedAndAWholeOneFinishesTheChange) {
    const std::string journal = app::encodeJournal(kAfter);
    engine::LogCapture log;
    for (size_t length = 0; length <= journal.size(); ++length) {
        SCOPED_TRACE("the journal's first " + std::to_string(length) + " bytes");
        // Torn, the journal is all there is of the change: no file was touched yet.
        before();
        writeFile(dir / app::kJournalFile, journal.substr(0, length));
        EXPECT_EQ(storesRead(dir), length == journal.size() ? kReadAfter : kReadBefore);
        EXPECT_FALSE(fs::exists(dir / app::kJournalFile));
        // Cut while it was written, it never got its name.
        before();
        writeFile(dir / (std::string(app::kJournalFile) + ".tmp"), journal.substr(0, length));
        EXPECT_EQ(storesRead(dir), kReadBefore);
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{"coinsample.txt", "hint.txt", "Vad.txt"}));
    }
    // Whole, it finishes the change however far the files had gone, whatever a file was torn to.
    for (size_t done = 0; done <= kAfter.size(); ++done) {
        for (size_t torn = 0; torn <= kAfter[0].second.size(); ++torn) {
            SCOPED_TRACE(std::to_string(done) + " files in place, the next torn at " +
                         std::to_string(torn));
            before();
            writeFile(dir / app::kJournalFile, journal);
            for (size_t i = 0; i < done; ++i) writeFile(dir / kAfter[i].first, kAfter[i].second);
            if (done < kAfter.size()) {
                const auto& [file, text] = kAfter[done];
                writeFile(dir / (file + ".tmp"), text.substr(0, torn));
                writeFile(dir / file, text.substr(0, torn));
            }
            EXPECT_EQ(storesRead(dir), kReadAfter);
            EXPECT_EQ(filesIn(dir),
                      (std::set<std::string>{"coinsample.txt", "hint.txt", "Vad.txt"}));
        }
    }
    // A damaged byte anywhere is no journal.
    for (size_t at = 0; at < journal.size(); ++at) {
        std::string damaged = journal;
        damaged[at] ^= 0x20;
        app::JournalEntries entries;
        EXPECT_FALSE(app::decodeJournal(damaged, entries)) << "byte " << at;
    }
}

TEST_F(PowerCut, AJournalWhoseFileCannotBeWrittenLeavesItsTableToBeSavedAndStaysUntilThen) {
    before();
    writeFile(dir / app::kJournalFile, app::encodeJournal(kAfter));
    // What stands at the level's name is a folder: it is set aside, and the journal's copy plays.
    fs::remove(dir / "Vad.txt");
    fs::create_directories(dir / "Vad.txt");
    engine::LogCapture log;
    {
        engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
        app::FolderLock lock(dir.string());
        app::StoreRegistry stores(rt, lock.folder());
        json read = json::array();
        for (const char* name : {"coinsample", "hint", "Vad"})
            read.push_back((*stores.load(name))["money"]);
        EXPECT_EQ(read, kReadAfter);
        EXPECT_TRUE(fs::exists(dir / app::kJournalFile));  // until the level is saved
        EXPECT_TRUE(fs::is_directory(dir / "Vad.txt.bad"));
        rt.systemEvent(engine::SystemEventType::ApplicationStart);
        rt.advance(17);
        EXPECT_FALSE(fs::exists(dir / app::kJournalFile));
    }
    EXPECT_EQ(storesRead(dir), kReadAfter);
    EXPECT_TRUE(log.contains("cannot finish the save")) << log.lines().front();
}

TEST_F(PowerCut, AJournalThatChecksOutButHoldsWhatTheGameNeverWritesIsSetAsideUntouched) {
    const std::string journal = app::encodeJournal(kAfter);
    std::string damaged = journal;
    damaged[damaged.size() / 2] ^= 0x20;
    // The win's journal with its level's entry replaced by another.
    auto withVad = [this](const std::string& file, const std::string& text) {
        app::JournalEntries entries = kAfter;
        entries[2] = {file, text};
        return app::encodeJournal(entries);
    };
    const std::pair<const char*, std::string> cases[] = {
        {"damaged", damaged},
        {"not JSON", withVad("Vad.txt", "level two")},
        {"an array", withVad("Vad.txt", "[2]")},
        {"a NUL", withVad("Vad.txt", std::string("{\"money\":2}\0", 12))},
        {"nested 65 deep",
         withVad("Vad.txt", "{\"money\":" + std::string(64, '[') + std::string(64, ']') + "}")},
        {"larger than the game reads",
         withVad("Vad.txt", "{\"money\":\"" + std::string(10 << 20, 'a') + "\"}")},
        {"another file of the folder", withVad("evil.txt", "{\"money\":2}")},
        {"a file outside the folder", withVad("../Vad.txt", "{\"money\":2}")},
        {"a table named twice", withVad("hint.txt", "{\"money\":5}")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        before();
        writeFile(dir / app::kJournalFile, bytes);
        engine::LogCapture log;
        EXPECT_EQ(storesRead(dir), kReadBefore);
        const std::string aside = std::string(app::kJournalFile) + ".bad";
        EXPECT_EQ(filesIn(dir),
                  (std::set<std::string>{"coinsample.txt", "hint.txt", "Vad.txt", aside}));
        EXPECT_EQ(readFile(dir / aside), bytes);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("set aside as " + (dir / aside).string())) << log.lines()[0];
        EXPECT_FALSE(log.contains("cut off")) << log.lines()[0];
        EXPECT_FALSE(fs::exists(dir.parent_path() / "Vad.txt"));
    }
    // Never over an earlier copy.
    writeFile(dir / app::kJournalFile, damaged);
    storesRead(dir);
    EXPECT_EQ(readFile(dir / (std::string(app::kJournalFile) + ".bad.1")), damaged);
}

TEST_F(PowerCut, AJournalTheGameCannotReadStopsTheWritingAndTheExitNamesWhatIsLost) {
    before();
    writeFile(dir / app::kJournalFile, app::encodeJournal(kAfter));
    {
        testing_support::OpenFault unreadable(dir / app::kJournalFile, EACCES);
        engine::LogCapture log;
        engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
        app::FolderLock lock(dir.string());
        app::StoreRegistry stores(rt, lock.folder());
        std::vector<std::string> saved;
        stores.onSaved = [&](const std::string& f) { saved.push_back(f); };
        auto coins = stores.load("coinsample");
        stores.load("hint");
        stores.load("Vad");
        EXPECT_EQ((*coins)["money"], 101);  // the files as they stand
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("progress.journal cannot be read: Permission denied"));
        EXPECT_TRUE(log.contains("saves nothing")) << log.lines()[0];
        rt.systemEvent(engine::SystemEventType::ApplicationStart);
        (*coins)["money"] = 121;
        rt.advance(17);
        rt.systemEvent(engine::SystemEventType::ApplicationSuspend);
        rt.advance(20000);
        EXPECT_TRUE(saved.empty());
        EXPECT_EQ(log.lines().size(), 1u);
        rt.systemEvent(engine::SystemEventType::ApplicationExit);
        EXPECT_TRUE(stores.lostChanges());
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_TRUE(log.contains("cannot save coinsample.txt in")) << log.lines()[1];
        EXPECT_TRUE(log.contains("progress.journal cannot be read")) << log.lines()[1];
        EXPECT_EQ(readFile(dir / "coinsample.txt"), "{\"money\":101}");
    }
    // Once it can be read, the change it holds is finished: nothing was written under it.
    EXPECT_EQ(storesRead(dir), kReadAfter);
}

// A table the game never handed out may still owe its file the journal's copy: every commit
// carries it and the exit names it, so the next start whose file can take it puts it in place.
TEST_F(PowerCut, AJournalsCopyOfATableNeverHandedOutIsKeptByEveryCommitAndNamedAtTheExit) {
    before();
    writeFile(dir / app::kJournalFile, app::encodeJournal({{"coinsample.txt", "{\"money\":111}"},
                                                           {"over1.txt", "{\"money\":1}"}}));
    {
        testing_support::OpenFault full(dir / "over1.txt.tmp", ENOSPC);
        engine::LogCapture log;
        engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
        app::FolderLock lock(dir.string());
        app::StoreRegistry stores(rt, lock.folder());
        auto coins = stores.load("coinsample");  // the only table handed out
        EXPECT_EQ((*coins)["money"], 111);
        rt.systemEvent(engine::SystemEventType::ApplicationStart);
        rt.advance(17);
        (*coins)["money"] = 121;
        rt.advance(17);
        rt.systemEvent(engine::SystemEventType::ApplicationExit);
        EXPECT_FALSE(stores.lostChanges());
        EXPECT_TRUE(log.contains("over1.txt waits in " + (dir / app::kJournalFile).string()))
            << log.text();
        EXPECT_EQ(readFile(dir / "coinsample.txt"), "{\"money\":121}");
    }
    engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
    app::FolderLock lock(dir.string());
    app::StoreRegistry stores(rt, lock.folder());
    EXPECT_EQ((*stores.load("over1"))["money"], 1);
    EXPECT_EQ((*stores.load("coinsample"))["money"], 121);
    EXPECT_FALSE(fs::exists(dir / app::kJournalFile));
}

TEST_F(PowerCut, ATableAJournalHoldsForAFileTheGameCannotReadWaitsInEveryLaterJournal) {
    before();
    writeFile(dir / app::kJournalFile, app::encodeJournal(kAfter));
    std::optional<testing_support::OpenFault> unreadable;
    unreadable.emplace(dir / "Vad.txt", EACCES);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        engine::LogCapture log;
        engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
        app::FolderLock lock(dir.string());
        app::StoreRegistry stores(rt, lock.folder());
        auto coins = stores.load("coinsample");
        stores.load("hint");
        auto level = stores.load("Vad");
        // The level plays from the journal's copy, the newest it has.
        EXPECT_EQ((*level)["money"], 2 + run);
        EXPECT_TRUE(log.contains("plays from the journal's copy")) << log.lines().front();
        EXPECT_FALSE(log.contains("defaults")) << log.lines().front();
        rt.systemEvent(engine::SystemEventType::ApplicationStart);
        // A video's coins alone, then a level: each goes out with the level's copy.
        (*coins)["money"] = (*coins)["money"].get<int>() + 10;
        rt.advance(17);
        (*level)["money"] = 3 + run;
        rt.advance(17);
        rt.systemEvent(engine::SystemEventType::ApplicationExit);
        EXPECT_FALSE(stores.lostChanges());
        EXPECT_TRUE(log.contains("Vad.txt waits in")) << log.lines().back();
        EXPECT_EQ(readFile(dir / "Vad.txt"), "{\"money\":0}");
        EXPECT_TRUE(fs::exists(dir / app::kJournalFile));
    }
    unreadable.reset();
    EXPECT_EQ(storesRead(dir), json::array({131, 0, 4}));
    EXPECT_FALSE(fs::exists(dir / app::kJournalFile));
}

TEST(SavedTables, AWinWhoseJournalCannotBeWrittenIsNeverSavedInPartByALaterChange) {
    const fs::path docs = testing_support::makeTempDir("journal-in-the-way");
    testing_support::HarnessOptions o;
    o.documentsDir = docs.string();
    engine::LogCapture log;
    {
        testing_support::Harness h(o);
        h.run("set money 200\nwait 20.5");
        fs::create_directories(docs / app::kJournalFile);
        h.run("goto game1\n" + level_screen_test::kSolveLevel1 + "wait 2500.5");
        ASSERT_EQ(h.state()["scene"], "game2");
        EXPECT_TRUE(log.contains("cannot save coinsample.txt and Vad.txt in " + docs.string() +
                                 " (cannot replace " + (docs / app::kJournalFile).string() +
                                 ": Is a directory)"))
            << log.lines().front();
        h.run("set money 230\nwait 20.5\nquit");  // one table: it goes out with the win or not
        EXPECT_TRUE(log.contains("cannot save coinsample.txt and Vad.txt in " + docs.string() +
                                 " as the game quits"))
            << log.lines().back();
    }
    EXPECT_EQ(readFile(docs / "coinsample.txt"),
              "{\"money\":200,\"someDefaultValue\":"
              "\"Anything, can be tables too\"}");
    EXPECT_FALSE(fs::exists(docs / "Vad.txt"));
    fs::remove_all(docs);
}

namespace {

// Every file of a folder with what it holds.
std::map<std::string, std::string> contentsOf(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = readFile(e.path());
    return out;
}

// strace's options that run a program with its sanitizer's leak check off, which cannot run under
// a tracer.
std::vector<std::string> straceWithoutLeakCheck() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"strace",
            "-E",
            "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                "detect_leaks=0",
            "-f",
            "-o",
            "/dev/null"};
}

// A hint bought on level 1, the level won, and a video watched on level 2: every table but over1
// changes, some several together.
const std::string kWinHintAndVideo =
    "press PlayB\nwait 512.25\npress HintB\npress RevealB\nwait 600.5\n" +
    level_screen_test::kSolveLevel1 +
    "wait 2500.5\npress Vid\npress VidB\nad adStart ok\nad adEnd "
    "ok\nwait 100.5\nstate\nquit\n";

}  // namespace

// As the player meets it: the real game, a file of its folder another user's (mode 600, the game
// run as another user) or failing its first read with a disk error. A journal's copy of that
// table plays and waits in every journal; without one, nothing at all is saved that run.
TEST_F(PowerCut, AFileTheRealGameCannotReadIsCarriedByTheJournalOrKeepsEverySaveFromTheStart) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const std::vector<std::string> nobody = testing_support::asNobody();
    const bool asAnother = geteuid() == 0 && !nobody.empty();
    const bool withStrace = straceCanInject();
    if (!asAnother && !withStrace)
        GTEST_SKIP() << "needs root and setpriv, or strace, to make a file the game cannot read";
    enum class Fault { AnotherUsers, DiskError };
    struct Case {
        const char* what;
        const char* unreadable;
        Fault fault;
        bool journal;  // the win's journal stands, every table's file before it
        int status;
        std::vector<std::string> told;
        json next;  // what the start after reads, the file readable again
    };
    const std::vector<std::string> nothingSaved = {
        "cannot be read", "the game saves nothing this run", "coinsample.txt", "Vad.txt",
        "as the game quits"};
    const json untouched = json::array({200, 0, 0, 0});
    const Case cases[] = {
        // The level's newest table is the journal's copy: it plays, and waits in every journal.
        {"a table the journal holds",
         "Vad.txt",
         Fault::AnotherUsers,
         true,
         0,
         {"Vad.txt waits in"},
         json::array({150, 0, 2, 0})},
        // What the journal holds is not known: nothing is written under it.
        {"the journal itself",
         app::kJournalFile,
         Fault::AnotherUsers,
         true,
         1,
         {"progress.journal cannot be read"},
         json::array({111, 0, 2, 0})},
        {"the level, another user's", "Vad.txt", Fault::AnotherUsers, false, 1, nothingSaved,
         untouched},
        {"the coins, another user's", "coinsample.txt", Fault::AnotherUsers, false, 1, nothingSaved,
         untouched},
        {"the hints, another user's", "hint.txt", Fault::AnotherUsers, false, 1, nothingSaved,
         untouched},
        {"over1, another user's", "over1.txt", Fault::AnotherUsers, false, 1, nothingSaved,
         untouched},
        {"the level, a disk error", "Vad.txt", Fault::DiskError, false, 1, nothingSaved, untouched},
        {"the coins, a disk error", "coinsample.txt", Fault::DiskError, false, 1, nothingSaved,
         untouched},
        {"the hints, a disk error", "hint.txt", Fault::DiskError, false, 1, nothingSaved,
         untouched},
        {"over1, a disk error", "over1.txt", Fault::DiskError, false, 1, nothingSaved, untouched},
    };
    const fs::path work = testing_support::makeTempDir("powercut-work");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault == Fault::AnotherUsers ? !asAnother : !withStrace) continue;
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.journal) {
            before();
            writeFile(dir / app::kJournalFile, app::encodeJournal(kAfter));
            writeFile(work / "play", "set money 150\nwait 20.5\nquit\n");
        } else {
            for (const char* table : {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"})
                writeFile(dir / table, "{\"money\":0}");
            writeFile(dir / "coinsample.txt", "{\"money\":200}");
            // The coins as they were, should their file be the one the game cannot read.
            writeFile(work / "play", "set money 200\nwait 20.5\n" + kWinHintAndVideo);
        }
        const auto held = contentsOf(dir);
        std::vector<std::string> args;
        if (c.fault == Fault::AnotherUsers) {
            fs::permissions(dir, fs::perms::all);
            fs::permissions(dir / c.unreadable, fs::perms::owner_read | fs::perms::owner_write);
            args = nobody;
        } else {
            // The first read of the file, the one the start makes, fails.
            args = straceWithoutLeakCheck();
            args.insert(args.end(), {"-P", (dir / c.unreadable).string(), "-e", "trace=read", "-e",
                                     "inject=read:error=EIO:when=1"});
        }
        args.insert(args.end(), {GALDREN_BINARY, "--headless", "--documents", dir.string()});
        const int status = runProgram(args, work / "play", work / "out", work / "err");
        const std::string err = readFile(work / "err");
        EXPECT_EQ(status, c.status) << err;
        for (const auto& told : c.told) EXPECT_NE(err.find(told), std::string::npos) << err;
        fs::permissions(dir / c.unreadable, fs::perms::owner_all | fs::perms::others_read);
        if (c.journal) {
            EXPECT_EQ(readFile(dir / "Vad.txt"), "{\"money\":0}");
        } else {
            // The game went on in memory: the level was won and the video paid.
            const auto states = statesIn(work / "out");
            ASSERT_EQ(states.size(), 1u) << err;
            EXPECT_EQ(states[0][2], 2);
            EXPECT_EQ(contentsOf(dir), held);
        }
        EXPECT_EQ(nextStartReads(dir, work), c.next);
        EXPECT_FALSE(fs::exists(dir / app::kJournalFile));
    }
    fs::remove_all(work);
}

// A purchase's journal stands once its files could not take it: the next start reads the hint it
// bought. A win after it, whose save fails too, ends the run with the hint spent, so the exit
// names the hints beside the coins and the level, and each failure names every table it failed.
TEST_F(KilledSave, ATableTheStandingJournalWouldPutBackIsNamedAtTheExit) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    if (!straceCanInject()) GTEST_SKIP() << "strace is missing or may not trace here (ptrace)";
    const fs::path base = dir / "base";
    ASSERT_TRUE(startWith200Coins(base));
    writeFile(dir / "play", kPlay);
    // Every rename after the purchase's journal's own fails.
    std::vector<std::string> args = tracingSaves(base);
    args.insert(args.end(), {"-o", "/dev/null", "-e", "trace=renameat", "-e",
                             "inject=renameat:error=EACCES:when=2+", GALDREN_BINARY, "--headless",
                             "--documents", base.string()});
    const int status = runProgram(args, dir / "play", dir / "out", dir / "err");
    const std::string err = readFile(dir / "err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("cannot save coinsample.txt and hint.txt in " + base.string()),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("cannot save coinsample.txt, Vad.txt and hint.txt in " + base.string() +
                       " as the game quits"),
              std::string::npos)
        << err;
    EXPECT_EQ(nextStartReads(base, dir), json::array({101, 1, 0, 0}));
}

// A temporary file holds nothing of the player's: one the start cannot remove is left for a later
// start, never kept as a set-aside copy.
TEST_F(KilledSave, ATemporaryFileTheStartCannotRemoveIsLeftForALaterStart) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    if (!straceCanInject()) GTEST_SKIP() << "strace is missing or may not trace here (ptrace)";
    const struct {
        const char* what;
        const char* when;
        int status;
        json read;
    } cases[] = {
        // Removed at the save, which then goes through.
        {"the start's removal fails", "1", 0, json::array({0, 0, 3, 0})},
        // The level's own temporary file cannot be made: the exit's journal carries the level.
        {"every removal fails", "1+", 0, json::array({0, 0, 3, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path docs = dir / "docs";
        fs::remove_all(docs);
        fs::create_directories(docs);
        writeFile(docs / "Vad.txt.tmp", "{\"money\":");
        writeFile(dir / "play", "set lvlc 3\nwait 20.5\nquit\n");
        std::vector<std::string> args = straceWithoutLeakCheck();
        args.insert(args.end(), {"-P", docs.string(), "-e", "trace=unlinkat", "-e",
                                 std::string("inject=unlinkat:error=EACCES:when=") + c.when,
                                 GALDREN_BINARY, "--headless", "--documents", docs.string()});
        const int status = runProgram(args, dir / "play", dir / "out", dir / "err");
        const std::string err = readFile(dir / "err");
        EXPECT_EQ(status, c.status) << err;
        EXPECT_FALSE(fs::exists(docs / "Vad.txt.tmp.bad")) << err;
        EXPECT_EQ(nextStartReads(docs, dir), c.read);
        EXPECT_EQ(filesIn(docs).count("Vad.txt.tmp"), 0u);  // a start that could removed it
    }
}
