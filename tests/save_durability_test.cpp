// Progress kept through every way the real program can end: killed outright after a win, its
// events' reader gone, stopped by any of the signals a desktop sends. What counts is what the
// next run would find on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "level_screen_support.hpp"
#include "support/harness.hpp"
#ifdef GALDREN_HAVE_SDL
#include "platform/sdl/signal_watch.hpp"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The money field of a saved table as the next run would read it, or null without a file.
json savedMoney(const fs::path& docs, const std::string& file) {
    std::string text = slurp(docs / file);
    if (text.empty()) return nullptr;
    return json::parse(text).value("money", json());
}

// Where a game's standard output goes: a file; a pipe whose reading end is already closed; a
// pipe the test holds open and never reads.
enum class Events { ToFile, ReaderGone, NeverRead };

// The game's binary with its standard input on a pipe the test writes to and its standard error
// in a file; its standard output goes where `events` says.
class Game {
  public:
    // `before`: the program and its arguments that run the game (setpriv), if any.
    Game(const std::vector<std::string>& args, const fs::path& dir, Events events = Events::ToFile,
         const std::vector<std::string>& env = {}, const std::vector<std::string>& before = {})
        : out_(dir / "out"), err_(dir / "err") {
        int in[2], out[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0) return;
        input_ = in[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (events != Events::ToFile && pipe2(out, O_CLOEXEC) == 0) {
            if (events == Events::ReaderGone)
                ::close(out[0]);
            else
                unread_ = out[0];
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> argv = before;
        argv.push_back(GALDREN_BINARY);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        std::vector<std::string> envText(env);
        for (char** v = environ; *v; ++v) envText.push_back(*v);  // the first of a name wins
        for (auto& s : envText) e.push_back(s.data());
        e.push_back(nullptr);
        // As a desktop starts it, whatever the test runner was started with (a background job
        // of a script ignores SIGINT and SIGQUIT, and the game would then keep to that).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t stops;
        sigemptyset(&stops);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, sig);
        posix_spawnattr_setsigdefault(&attributes, &stops);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (posix_spawnp(&pid_, a[0], &actions, &attributes, a.data(), e.data()) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        if (out[1] >= 0) ::close(out[1]);
    }
    ~Game() {
        closeInput();
        if (unread_ >= 0) ::close(unread_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void send(const std::string& lines) {
        if (::write(input_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            ADD_FAILURE() << "the game does not take its input";
    }
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void signal(int sig) const { kill(pid_, sig); }
    // Waits until the text shows up in what the game wrote to `stream`; false if it ends first
    // or the time runs out.
    bool waitFor(const std::string& text, bool inErrors = false,
                 std::chrono::milliseconds limit = 30s) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (slurp(inErrors ? err_ : out_).find(text) != std::string::npos) return true;
            if (ended_ || waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The exit status; -2 when a signal ended it (its number in endedBy), -1 when it went on.
    int wait(std::chrono::milliseconds limit = 30s) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!ended_ && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
            if (!ended_) std::this_thread::sleep_for(10ms);
        }
        if (!ended_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
    }
    int endedBy() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    std::string errors() const { return slurp(err_); }

  private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    int input_ = -1;
    int unread_ = -1;  // the reading end of the events' pipe, with Events::NeverRead
    int status_ = 0;
    bool ended_ = false;
};

class Durability : public ::testing::Test {
  protected:
    ~Durability() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir = testing_support::makeTempDir("durable");
    fs::path docs = dir / "docs";
};

}  // namespace

using testing_support::eventsOf;

TEST_F(Durability, AWinKilledBeforeTheNextLevelComesIsStoredWhole) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const char* whens[] = {"wait 17.3", "wait 1000", "wait 1999.9", "wait 2483.9"};
    for (const char* wait : whens) {
        SCOPED_TRACE(std::string("after the winning tap: ") + wait);
        fs::remove_all(docs);
        {
            Game game({"--headless", "--documents", docs.string()}, dir);
            ASSERT_TRUE(game.started());
            // The input stays open: the game waits for more and never sees the end of it or a
            // quit.
            // A hint bought on the level is spent by its win.
            game.send(
                "set money 200\npress PlayB\nwait 512.25\npress HintB\npress RevealB\n"
                "wait 600.5\n" +
                level_screen_test::kSolveLevel1 + wait + "\nstate\n");
            ASSERT_TRUE(game.waitFor("\"ev\":\"state\"")) << game.errors();
            game.signal(SIGKILL);
            EXPECT_EQ(game.wait(), -2);
            // The reward, the level it opens and the spent hint went to the disk in one frame.
            std::map<std::string, double> lastSaved;
            for (const auto& e : eventsOf(slurp(dir / "out"), "save"))
                lastSaved[e["file"]] = e["t"];
            EXPECT_EQ(lastSaved["coinsample.txt"], lastSaved["Vad.txt"]);
            EXPECT_EQ(lastSaved["coinsample.txt"], lastSaved["hint.txt"]);
        }
        EXPECT_EQ(savedMoney(docs, "coinsample.txt"), 200 - 99 + 10);
        EXPECT_EQ(savedMoney(docs, "Vad.txt"), 2);
        EXPECT_EQ(savedMoney(docs, "hint.txt"), 0);
        EXPECT_FALSE(fs::exists(docs / "coinsample.txt.tmp"));

        // The next run's Play opens the next level; level 1 is not there to be paid again.
        Game again({"--headless", "--documents", docs.string()}, dir);
        ASSERT_TRUE(again.started());
        again.send("press PlayB\nwait 512.25\nstate\nquit\n");
        again.closeInput();
        EXPECT_EQ(again.wait(), 0) << again.errors();
        auto states = eventsOf(slurp(dir / "out"), "state");
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0]["scene"], "game2");
        EXPECT_EQ(states[0]["money"]["money"], 111);
        EXPECT_EQ(states[0]["hint"]["money"], 0);
    }
}

TEST_F(Durability, AClosedEventReaderStillLetsTheRunEndAndSave) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    Game game({"--headless", "--documents", docs.string()}, dir, Events::ReaderGone);
    ASSERT_TRUE(game.started());
    // Enough output to fill any pipe buffer, were anyone reading.
    std::string script = "set money 42\n";
    for (int i = 0; i < 50; ++i) script += "dump\n";
    game.send(script + "wait 20.5\nset lvlc 7\nquit\n");
    game.closeInput();
    EXPECT_EQ(game.wait(), 0) << "ended by signal " << game.endedBy();
    EXPECT_EQ(savedMoney(docs, "coinsample.txt"), 42);
    EXPECT_EQ(savedMoney(docs, "Vad.txt"), 7);
    EXPECT_NE(game.errors().find("events can no longer be written"), std::string::npos)
        << game.errors();
}

namespace {

// What a driver's run left: its status, its lines on stderr (the folder it played in named
// FOLDER), the files of a folder it was given, and what stayed in its TMPDIR.
struct Ending {
    int status = -1;
    std::string errors;
    std::map<std::string, std::string> files;  // path in the folder: bytes, or "folder"
    std::size_t leftInTmp = 0;
};

// A driver plays a change on the menu, with `obstacles` (folders where saves go) put into its
// folder once it has started, then waits for its next line; `signals` end it, or without any
// a quit does. With `given` it plays in a folder it is given, else in one of its own.
Ending playThenStop(const fs::path& dir, bool given, const std::vector<std::string>& obstacles,
                    const std::vector<int>& signals) {
    const fs::path tmp = dir / "tmp";
    fs::path folder = dir / "docs";
    fs::remove_all(tmp);
    fs::remove_all(folder);
    fs::create_directories(tmp);
    std::vector<std::string> args = {"--headless"};
    if (given) args.insert(args.end(), {"--documents", folder.string()});
    Ending end;
    Game game(args, dir, Events::ToFile, {"TMPDIR=" + tmp.string()});
    if (!game.started()) return end;
    game.send("state\n");
    EXPECT_TRUE(game.waitFor("\"ev\":\"state\"")) << game.errors();
    if (!given) {
        for (const auto& e : fs::directory_iterator(tmp)) folder = e.path();
    }
    for (const auto& o : obstacles) fs::create_directories(folder / o / "in the way");
    game.send("set money 5\nset lvlc 3\nwait 100.5\nstate\n");
    EXPECT_TRUE(game.waitFor("\"lvlc\":{\"money\":3,")) << game.errors();
    for (int sig : signals) game.signal(sig);
    if (signals.empty()) game.send("quit\n");
    end.status = game.wait();
    end.errors = game.errors();
    for (auto at = end.errors.find(folder.string()); at != std::string::npos;
         at = end.errors.find(folder.string(), at))
        end.errors.replace(at, folder.string().size(), "FOLDER");
    if (given) {
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            end.files[fs::relative(e.path(), folder).string()] =
                e.is_directory() ? "folder" : slurp(e.path());
        }
    }
    end.leftInTmp = static_cast<std::size_t>(
        std::distance(fs::directory_iterator(tmp), fs::directory_iterator()));
    return end;
}

}  // namespace

// A stop signal ends the driver as quit does: the command under way finishes, the exit saves
// what it can and names what is lost, the folder of its own is removed, and the status is quit's.
// Sent while the driver waits for its next line: with every save made; after a change whose save
// waits for its retry (the exit's journal takes it); after one the exit cannot save either.
TEST_F(Durability, EveryStopSignalEndsTheDriverAsQuitDoes) {
    struct Situation {
        const char* what;
        std::vector<std::string> obstacles;
        int status;
    };
    const Situation situations[] = {
        {"every save made", {}, 0},
        {"a save waiting for its retry", {"coinsample.txt"}, 0},
        {"a change the exit cannot save either", {"coinsample.txt", "progress.journal"}, 1},
    };
    // The last: a second signal while the exit runs leaves it to finish.
    const std::vector<std::vector<int>> endings = {
        {SIGTERM}, {SIGINT}, {SIGHUP}, {SIGQUIT}, {SIGTERM, SIGINT}};
    for (bool given : {true, false}) {
        for (const auto& s : situations) {
            SCOPED_TRACE(std::string(s.what) + (given ? ", --documents" : ", a folder of its own"));
            const Ending byQuit = playThenStop(dir, given, s.obstacles, {});
            EXPECT_EQ(byQuit.status, s.status) << byQuit.errors;
            EXPECT_EQ(byQuit.leftInTmp, 0u);
            EXPECT_EQ(byQuit.errors.find("what changed since") != std::string::npos, s.status == 1)
                << byQuit.errors;
            if (given && s.obstacles.empty()) {
                EXPECT_EQ(savedMoney(docs, "coinsample.txt"), 5);
                EXPECT_EQ(savedMoney(docs, "Vad.txt"), 3);
            }
            for (const auto& signals : endings) {
                SCOPED_TRACE(strsignal(signals[0]));
                const Ending bySignal = playThenStop(dir, given, s.obstacles, signals);
                EXPECT_EQ(bySignal.status, byQuit.status) << bySignal.errors;
                EXPECT_EQ(bySignal.leftInTmp, 0u);
                // The files as quit leaves them, and its lines, after one saying why it ended.
                EXPECT_EQ(bySignal.files, byQuit.files);
                std::string told = bySignal.errors;
                const std::string stopped = std::string("galdren-quiz: stopped by ") +
                                            (signals[0] == SIGTERM  ? "SIGTERM"
                                             : signals[0] == SIGINT ? "SIGINT"
                                             : signals[0] == SIGHUP ? "SIGHUP"
                                                                    : "SIGQUIT") +
                                            ": the game quits as at the end of its commands\n";
                const auto at = told.find(stopped);
                ASSERT_NE(at, std::string::npos) << told;
                EXPECT_EQ(told.erase(at, stopped.size()), byQuit.errors);
            }
        }
    }
}

// A reader of the events that reads no more holds the driver in a write. The first signal lets
// the write wait on (a slow reader still gets every event); a second frees it: the events stop,
// and the run ends as quit does, with its saves.
TEST_F(Durability, ASecondSignalFreesADriverHeldByAReaderThatReadsNoMore) {
    Game game({"--headless", "--documents", docs.string()}, dir, Events::NeverRead);
    ASSERT_TRUE(game.started());
    std::string script = "set money 42\n";
    for (int i = 0; i < 200; ++i) script += "dump\n";  // far more than a pipe holds
    game.send(script + "set lvlc 7\n");
    for (int i = 0; i < 500 && savedMoney(docs, "coinsample.txt") != 42; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(300ms), -1) << "ended without its events written";
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << game.errors();
    EXPECT_NE(game.errors().find("events can no longer be written"), std::string::npos)
        << game.errors();
    EXPECT_EQ(savedMoney(docs, "coinsample.txt"), 42);
    EXPECT_EQ(savedMoney(docs, "Vad.txt"), 0);    // the rest of the script is not run
    EXPECT_TRUE(fs::exists(docs / "over1.txt"));  // the exit's
}

// A screenshot's script cut short by a signal draws nothing: its last frame is not the one the
// script was written for. It ends as quit does, and fails.
TEST_F(Durability, AStopSignalEndsAScreenshotScriptWithoutItsShot) {
    const fs::path tmp = dir / "tmp", script = dir / "script", shot = dir / "shot.png";
    fs::create_directories(tmp);
    ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
    Game game({"--screenshot", shot.string(), "--script", script.string(), "--verbose"}, dir,
              Events::ToFile, {"TMPDIR=" + tmp.string()});
    ASSERT_TRUE(game.started());
    int writer = -1;
    for (int i = 0; i < 3000 && writer < 0; ++i) {
        writer = ::open(script.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(writer, 0) << "the game never opened its script";
    const std::string lines = "set money 5\nstate\n";
    EXPECT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    EXPECT_TRUE(game.waitFor("\"ev\":\"state\"")) << game.errors();
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 1);
    ::close(writer);
    EXPECT_EQ(game.errors(), "galdren-quiz: stopped by SIGTERM before the end of the script " +
                                 script.string() + ": no screenshot\n");
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_TRUE(fs::is_empty(tmp));
    // The change's save, then the exit's four.
    EXPECT_EQ(eventsOf(slurp(dir / "out"), "save").size(), 5u);
}

#ifdef GALDREN_HAVE_SDL

TEST_F(Durability, EveryStopSignalEndsTheWindowGameWithItsSaves) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    for (int sig : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(docs);
        Game game(
            {"--documents", docs.string(), "--settings", (dir / "none.json").string(), "--verbose"},
            dir, Events::ToFile, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.waitFor("first frame", true)) << game.errors();
        game.signal(sig);
        EXPECT_EQ(game.wait(), 0) << game.errors();
        for (const char* file : {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"})
            EXPECT_TRUE(fs::exists(docs / file)) << file << " was not written on the way out";
    }
}

TEST_F(Durability, AWindowGameThatCouldNotSaveButChangedNothingSaysNothingIsLost) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    // A folder the game may read but not write: nothing can be saved, but nothing changed either.
    const std::vector<std::string> asAnother =
        testing_support::readOnlyFolderFor(docs.string(), {{"Vad.txt", R"({"money":3})"}});
    if (geteuid() == 0 && asAnother.empty()) GTEST_SKIP() << "root needs setpriv to be denied";
    Game game(
        {"--documents", docs.string(), "--settings", (dir / "none.json").string(), "--verbose"},
        dir, Events::ToFile, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, asAnother);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("first frame", true)) << game.errors();
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << game.errors();
    EXPECT_EQ(game.errors().find("cannot save"), std::string::npos) << game.errors();
    EXPECT_EQ(slurp(docs / "Vad.txt"), R"({"money":3})");
    EXPECT_FALSE(fs::exists(docs / "coinsample.txt")) << "the folder took a save";
    fs::permissions(docs, fs::perms::owner_all);
}

TEST(SignalWatch, AStopSignalRaisesTheFlagAndASecondEndsTheProcess) {
    for (int sig : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        sdlfront::SignalWatch watch;
        EXPECT_FALSE(watch.raised());
        raise(sig);
        EXPECT_TRUE(watch.raised());  // and the process lives on to save
    }
    // A closed pipe fails the write instead of ending the game.
    {
        sdlfront::SignalWatch watch;
        raise(SIGPIPE);
        EXPECT_FALSE(watch.raised());
    }
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EXIT(
            {
                sdlfront::SignalWatch watch;
                raise(sig);
                raise(sig);
                std::_Exit(0);
            },
            testing::KilledBySignal(sig), "");
    }
}

#endif  // GALDREN_HAVE_SDL
