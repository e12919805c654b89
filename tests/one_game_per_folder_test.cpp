// One game per documents folder, through the real binary: a second game on a folder in use says
// so and leaves it untouched, the first one's progress is what stays; and the driver, unless it is
// given a folder, plays in one of its own, never on the player's saves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "level_screen_support.hpp"
#include "sdl_process.hpp"
#include "support/harness.hpp"
#ifdef GALDREN_HAVE_XTEST
#include "x11_player.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::readFile;

// Every file under a folder with its bytes: what a game that must not write leaves as it was.
std::map<std::string, std::string> contentsOf(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator e(dir, ec), end; !ec && e != end; e.increment(ec)) {
        const std::string name = e->path().lexically_relative(dir).string();
        const fs::file_status st = e->symlink_status(ec);
        if (fs::is_symlink(st))
            out[name] = "-> " + fs::read_symlink(e->path(), ec).string();
        else
            out[name] = fs::is_regular_file(st) ? readFile(e->path()) : "/";
    }
    return out;
}

using testing_support::eventsOf;

// The game's binary with its commands written by the test as it goes, its events and errors
// kept in files: a game that keeps running while another one starts.
class Game {
  public:
    // The game's binary with these arguments, or with a program other than the game (a tracer)
    // these arguments as they are.
    Game(const std::vector<std::string>& args, const fs::path& work, const std::string& tag,
         const std::vector<std::string>& env = {}, const std::string& program = "")
        : out_(work / (tag + ".out")),
          err_(work / (tag + ".err")),
          child_(withProgram(program, args), env, out_.string(), err_.string(), true) {}
    bool started() const { return child_.pid() > 0; }
    void send(const std::string& lines) { child_.send(lines); }
    // Asks for the state and waits for the answer: the game has then started and run all that
    // was sent before.
    json state() {
        const size_t before = eventsOf(out(), "state").size();
        send("state\n");
        for (auto until = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            auto states = eventsOf(out(), "state");
            if (states.size() > before) return states.back();
        }
        ADD_FAILURE() << "no state from the game:\n" << err();
        return {};
    }
    // Ends the commands and waits for the exit: its status, -2 for a signal, -1 for no end.
    int finish(const std::string& last = "") {
        send(last);
        child_.closeInput();
        return child_.wait(60s);
    }
    void kill9() {
        child_.signal(SIGKILL);
        EXPECT_EQ(child_.wait(20s), -2);
    }
    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

  private:
    static std::vector<std::string> withProgram(const std::string& program,
                                                const std::vector<std::string>& args) {
        std::vector<std::string> argv = {program.empty() ? GALDREN_BINARY : program};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    fs::path out_, err_;
    sdl_test::Child child_;
};

// The one line a game refused a folder in use says, and nothing else.
void expectRefused(const std::string& said, const fs::path& docs) {
    EXPECT_EQ(said, "galdren-quiz: another game is playing on the documents folder " +
                        docs.string() +
                        "; close that one first, as two games on one folder would undo each "
                        "other's progress\n");
}

json progressOf(const json& state) {
    return json::array({state["money"]["money"], state["hint"]["money"], state["lvlc"]["money"],
                        state["over1"]["money"]});
}

const std::string kWinLevel1 =
    "press PlayB\nwait 512.25\n" + level_screen_test::kSolveLevel1 + "wait 17.3\n";

// A second driver on a folder in use, started before the first one's win or after it: it exits 1
// saying why, before it writes anything (not even at its exit), and the first one's win is what
// the next game reads.
TEST(OneGamePerFolder, ASecondDriverIsRefusedAndTheFirstOnesWinStays) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    for (const bool secondAfterTheWin : {false, true}) {
        SCOPED_TRACE(secondAfterTheWin ? "the second started after the win"
                                       : "the second started before the win");
        testing_support::TempDir work("onegame");
        const fs::path docs = fs::path(work.path) / "docs";
        Game first({"--headless", "--documents", docs.string()}, work.path, "first");
        ASSERT_TRUE(first.started());
        const json before = progressOf(first.state());
        ASSERT_EQ(before, json::parse("[0,0,0,0]")) << first.err();
        if (secondAfterTheWin) first.send(kWinLevel1);
        first.state();
        const auto held = contentsOf(docs);

        Game second({"--headless", "--documents", docs.string()}, work.path, "second");
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.finish("set lvlc 40\nset money 999\nstate\nquit\n"), 1);
        expectRefused(second.err(), docs);
        EXPECT_EQ(second.out(), "") << "the refused game played";
        EXPECT_EQ(contentsOf(docs), held);

        if (!secondAfterTheWin) first.send(kWinLevel1);
        const json won = progressOf(first.state());
        EXPECT_EQ(won, json::parse("[10,0,2,0]"));
        EXPECT_EQ(first.finish("quit\n"), 0) << first.err();
        EXPECT_EQ(first.err(), "");

        Game next({"--headless", "--documents", docs.string()}, work.path, "next");
        EXPECT_EQ(progressOf(next.state()), won) << next.err();
        EXPECT_EQ(next.finish("quit\n"), 0) << next.err();
    }
}

// What the next game on a folder reads there, and its exit: each folder is a game's own.
json progressIn(const fs::path& docs, const fs::path& work, const std::string& tag) {
    Game next({"--headless", "--documents", docs.string()}, work, tag);
    const json read = progressOf(next.state());
    EXPECT_EQ(next.finish("quit\n"), 0) << next.err();
    return read;
}

// A folder renamed while a game plays keeps that game's saves: they follow the folder, not its
// old name. A second game started at the old name plays alone in the new folder there, and
// neither game's quit writes over the other's progress.
TEST(OneGamePerFolder, ARenamedFolderKeepsItsGameAndANewFolderAtItsNameIsAnothersAlone) {
    testing_support::TempDir work("renamed");
    const fs::path docs = fs::path(work.path) / "docs", moved = fs::path(work.path) / "moved";
    Game first({"--headless", "--documents", docs.string()}, work.path, "first");
    first.send("set money 111\n");
    first.state();
    fs::rename(docs, moved);

    Game second({"--headless", "--documents", docs.string()}, work.path, "second");
    EXPECT_EQ(progressOf(second.state()), json::parse("[0,0,0,0]")) << second.err();
    first.send("set money 0\n" + kWinLevel1);
    EXPECT_EQ(progressOf(first.state()), json::parse("[10,0,2,0]"));
    second.send("set lvlc 7\n");
    second.state();
    EXPECT_EQ(second.finish("quit\n"), 0) << second.err();
    EXPECT_EQ(first.finish("set hint 3\nquit\n"), 0) << first.err();
    EXPECT_EQ(first.err(), "");
    EXPECT_EQ(second.err(), "");

    EXPECT_EQ(progressIn(moved, work.path, "moved"), json::parse("[10,3,2,0]"));
    EXPECT_EQ(progressIn(docs, work.path, "new"), json::parse("[0,0,7,0]"));
}

// A folder deleted while a game plays is never made again by it: its next save finds the folder
// gone, the writing stops for the run, and the exit names every table whose state is lost, with
// status 1. A folder made again at that name, and a game started on it, are another game's alone.
TEST(OneGamePerFolder, ADeletedFolderIsNeverMadeAgainAndTheExitNamesWhatIsLost) {
    for (const bool madeAgain : {false, true}) {
        SCOPED_TRACE(madeAgain ? "made again, a second game on it" : "deleted");
        testing_support::TempDir work("deleted");
        const fs::path docs = fs::path(work.path) / "docs";
        Game first({"--headless", "--documents", docs.string()}, work.path, "first");
        first.send("set money 111\nset lvlc 3\n");
        first.state();
        fs::remove_all(docs);
        std::optional<Game> second;
        if (madeAgain) {
            fs::create_directories(docs);
            second.emplace(std::vector<std::string>{"--headless", "--documents", docs.string()},
                           work.path, "second");
            second->send("set lvlc 7\n");
            second->state();
        }
        first.send("set hint 3\n");
        EXPECT_EQ(progressOf(first.state()), json::parse("[111,3,3,0]"));
        first.send("set money 121\nwait 20000\n");
        first.state();
        EXPECT_EQ(first.finish("quit\n"), 1) << first.err();
        const std::string gone =
            "the documents folder " + docs.string() + " was deleted while the game played";
        EXPECT_EQ(first.err(),
                  "galdren-quiz: " + gone +
                      "; the game saves nothing more this run, not even in a folder made again "
                      "at that path, and keeps its progress in memory only\n"
                      "galdren-quiz: cannot save coinsample.txt, Vad.txt, hint.txt and over1.txt "
                      "in " +
                      docs.string() + " as the game quits (" + gone +
                      "); what changed since their last save is lost\n");
        if (!madeAgain) {
            EXPECT_FALSE(fs::exists(docs)) << "the game made its folder again";
            continue;
        }
        EXPECT_EQ(second->finish("quit\n"), 0) << second->err();
        EXPECT_EQ(progressIn(docs, work.path, "next"), json::parse("[0,0,7,0]"));
    }
}

// A folder the game cannot hold ends it at the start, whatever the reason but a file system
// without locks: one line naming the folder and why, status 1, and nothing written.
TEST(OneGamePerFolder, AFolderThatCannotBeHeldRefusesTheGame) {
    testing_support::TempDir work("refused");
    const bool root = geteuid() == 0;
    auto runs = [](const std::vector<std::string>& argv) {
        sdl_test::Child probe(argv, {}, "/dev/null");
        return probe.pid() > 0 && probe.wait(20s) == 0;
    };
    const bool withStrace = runs({"strace", "-o", "/dev/null", "true"});
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& place)> make;
        const char* why;
        // Run through strace, failing the folder's first open with this error; 0: as it is.
        const char* injected = nullptr;
        bool asAnother = false;  // run by another user, the folder theirs
    };
    const Case cases[] = {
        {"its open fails (no memory)",
         [](const fs::path& place) {
             fs::create_directories(place / "docs");
             return place / "docs";
         },
         "Cannot allocate memory", "ENOMEM"},
        {"it may be written but not read (mode 0300)",
         [root](const fs::path& place) {
             fs::create_directories(place / "docs");
             if (root && ::chown((place / "docs").c_str(), 65534, 65534) != 0) ADD_FAILURE();
             fs::permissions(place / "docs", fs::perms::owner_write | fs::perms::owner_exec);
             return place / "docs";
         },
         "it may not be read: Permission denied; the game holds the folder it plays on by opening "
         "it, so it must be readable as well as writable",
         nullptr, root},
        {"a link that leads round in a loop",
         [](const fs::path& place) {
             fs::create_symlink(place / "docs", place / "docs");
             return place / "docs";
         },
         "it is a link that leads round in a loop"},
        {"a path longer than the system takes",
         [](const fs::path& place) { return place / std::string(300, 'd'); },
         "the path is longer than the system takes"},
        {"a file",
         [](const fs::path& place) {
             std::ofstream(place / "docs") << "x";
             return place / "docs";
         },
         "something other than a folder stands at it or on the way to it"},
    };
    const std::vector<std::string> nobody = testing_support::asNobody();
    const bool withSetpriv = !nobody.empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.injected && !withStrace) || (c.asAnother && !withSetpriv)) continue;
        // Right under the temporary folder, which every user may reach.
        testing_support::TempDir placeDir("refused-place");
        const fs::path place = placeDir.path;
        fs::permissions(place, fs::perms::all);
        const fs::path docs = c.make(place);
        std::vector<std::string> args = {"--headless", "--documents", docs.string()};
        std::string program;
        if (c.injected) {
            program = "strace";
            args.insert(args.begin(), {"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                       "-P", docs.string(), "-e", "trace=openat", "-e",
                                       "inject=openat:error=" + std::string(c.injected) + ":when=1",
                                       GALDREN_BINARY});
        } else if (c.asAnother) {
            program = nobody.front();
            args.insert(args.begin(), GALDREN_BINARY);
            args.insert(args.begin(), nobody.begin() + 1, nobody.end());
        }
        const auto held = contentsOf(place);
        Game run(args, work.path, "run", {}, program);
        ASSERT_TRUE(run.started());
        EXPECT_EQ(run.finish("set lvlc 7\nstate\nquit\n"), 1);
        EXPECT_EQ(run.err(), "galdren-quiz: cannot play on the documents folder " + docs.string() +
                                 " (" + c.why + "); name another with --documents DIR\n");
        EXPECT_EQ(run.out(), "") << "the refused game played";
        fs::permissions(place, fs::perms::all);
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(docs, ec)))
            fs::permissions(docs, fs::perms::owner_all, ec);
        EXPECT_EQ(contentsOf(place), held);
    }
}

// The system lets go of a killed game's folder: the next game plays on it at once.
TEST(OneGamePerFolder, AKilledGameLetsGoOfItsFolder) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    testing_support::TempDir work("onegame");
    const fs::path docs = fs::path(work.path) / "docs";
    Game first({"--headless", "--documents", docs.string()}, work.path, "first");
    first.send("set lvlc 7\n");
    first.state();
    first.kill9();
    Game next({"--headless", "--documents", docs.string()}, work.path, "next");
    EXPECT_EQ(progressOf(next.state())[2], 7) << next.err();
    EXPECT_EQ(next.finish("quit\n"), 0) << next.err();
}

// On a file system without locks (flock failing as on some network shares, here by strace) the
// game says so once and plays as it would alone: its progress is saved.
TEST(OneGamePerFolder, AFolderThatCannotBeLockedIsToldOnceAndPlayedOn) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    testing_support::TempDir work("nolocks");
    const fs::path docs = fs::path(work.path) / "docs";
    // A sanitized build's leak check cannot run under a tracer.
    Game run(
        {"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=flock", "-e",
         "inject=flock:error=ENOLCK", GALDREN_BINARY, "--headless", "--documents", docs.string()},
        work.path, "run", {}, "strace");
    ASSERT_TRUE(run.started());
    run.send("set lvlc 9\n");
    EXPECT_EQ(progressOf(run.state())[2], 9) << run.err();
    EXPECT_EQ(run.finish("quit\n"), 0) << run.err();
    EXPECT_EQ(run.err(), "galdren-quiz: the documents folder " + docs.string() +
                             " cannot be locked (No locks available); a second game started on "
                             "it would not be noticed\n");
    EXPECT_EQ(readFile(docs / "Vad.txt"),
              R"({"money":9,"someDefaultValue":"Anything, can be tables too"})");
}

// A script without --documents plays in a fresh folder of its own, under TMPDIR, and removes it at
// its end, also at an end that fails: the player's saves (wherever HOME and XDG_DATA_HOME put
// them) are neither read nor written, and each run starts from the same defaults. A screenshot's
// script is a script like any other.
TEST(DriverDocuments, WithoutDocumentsTheDriverLeavesThePlayersSavesAsTheyWere) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    testing_support::TempDir work("ownfolder");
    const fs::path home = fs::path(work.path) / "home", tmp = fs::path(work.path) / "tmp";
    const fs::path saves = home / ".local/share/galdren-quiz";
    fs::create_directories(saves);
    fs::create_directories(tmp);
    std::ofstream(saves / "Vad.txt") << R"({"money":14})";
    std::ofstream(saves / "coinsample.txt") << R"({"money":230})";
    std::ofstream(saves / "hint.txt") << R"({"money":2})";
    std::ofstream(saves / "over1.txt") << R"({"money":0})";
    std::ofstream(work.path + "/script.txt") << "set lvlc 50\nset money 7\n";
    const auto players = contentsOf(home);
    struct Case {
        const char* what;
        std::vector<std::string> args, env;
        int status;
    };
    const Case cases[] = {
        {"the driver, XDG_DATA_HOME unset", {"--headless"}, {"XDG_DATA_HOME"}, 0},
        {"the driver, XDG_DATA_HOME set",
         {"--headless"},
         {"XDG_DATA_HOME=" + (home / ".local/share").string()},
         0},
        {"a screenshot",
         {"--screenshot", work.path + "/shot.png", "--script", work.path + "/script.txt"},
         {"XDG_DATA_HOME"},
         0},
        {"a screenshot that cannot be written",
         {"--screenshot", work.path + "/no/such/folder/shot.png", "--script",
          work.path + "/script.txt"},
         {"XDG_DATA_HOME"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = c.env;
        env.insert(env.end(), {"HOME=" + home.string(), "TMPDIR=" + tmp.string()});
        Game run(c.args, work.path, "run", env);
        ASSERT_TRUE(run.started());
        if (c.args[0] == "--headless") {
            const json start = progressOf(run.state());
            EXPECT_EQ(start, json::parse("[0,0,0,0]")) << "it read the player's saves";
            run.send("set lvlc 50\nset money 7\n");
            EXPECT_EQ(progressOf(run.state()), json::parse("[7,0,50,0]"));
        }
        EXPECT_EQ(run.finish(c.args[0] == "--headless" ? "quit\n" : ""), c.status) << run.err();
        if (c.args[0] == "--headless") {
            EXPECT_FALSE(eventsOf(run.out(), "save").empty()) << "it saved nowhere";
        }
        EXPECT_EQ(contentsOf(home), players);
        EXPECT_TRUE(fs::is_empty(tmp)) << "its own folder was left behind";
    }
}

// A TMPDIR with no room for the driver's folder stops the run at once, saying where it looked and
// how to name a folder instead.
TEST(DriverDocuments, AFolderOfItsOwnThatCannotBeMadeIsToldAndNothingRuns) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    testing_support::TempDir work("ownfolder");
    const std::string nowhere = work.path + "/no-such-folder";
    Game run({"--headless"}, work.path, "run", {"TMPDIR=" + nowhere});
    EXPECT_EQ(run.finish("state\nquit\n"), 1);
    EXPECT_EQ(run.err(), "galdren-quiz: cannot make a folder of its own under " + nowhere +
                             " (No such file or directory); name one with --documents DIR\n");
    EXPECT_EQ(run.out(), "");
}

#ifdef GALDREN_HAVE_XTEST
// A window started on a folder another game holds tells it in a message box as well, for a player
// who started it from a launcher and sees no terminal; once the box is closed, or a stop signal
// has come, which closes it, it exits 1, and the folder is as the other game keeps it.
TEST(OneGamePerFolder, ASecondWindowSaysSoInAMessageBoxAndLeavesTheFolder) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    testing_support::TempDir work("onewindow");
    const fs::path docs = fs::path(work.path) / "docs";
    x11_test::VirtualServer server(800, 1000, work.path + "/xvfb.txt");
    if (server.name().empty())
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n" +
                               readFile(work.path + "/xvfb.txt"));
    Game first({"--headless", "--documents", docs.string()}, work.path, "first");
    first.send("set lvlc 3\n");
    first.state();
    const auto held = contentsOf(docs);

    for (const bool byTheSignal : {false, true}) {
        SCOPED_TRACE(byTheSignal ? "a SIGTERM" : "the box closed");
        const std::string log = work.path + "/window.txt";
        sdl_test::Child window(
            {GALDREN_BINARY, "--documents", docs.string(), "--settings", work.path + "/none.json"},
            {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
             "WAYLAND_DISPLAY", "XAUTHORITY"},
            log);
        ASSERT_GT(window.pid(), 0);
        x11_test::Player player(server.name());
        ASSERT_TRUE(player.connected());
        ASSERT_TRUE(player.attachTitled("Galdren Quiz", 20s)) << readFile(log);
        // The box waits for the player: the game has not gone on meanwhile.
        EXPECT_EQ(window.wait(300ms), -1) << readFile(log);
        if (byTheSignal)
            window.signal(SIGTERM);
        else
            player.close();
        EXPECT_EQ(window.wait(20s), 1) << readFile(log);
        expectRefused(readFile(log), docs);
        // No box is left behind on the screen.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (player.grab().width > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(player.grab().width, 0) << "the box stayed";
        EXPECT_EQ(contentsOf(docs), held);
    }
    EXPECT_EQ(first.finish("quit\n"), 0) << first.err();
}
#endif

}  // namespace
