// The real program on an X server of the test's own, with no window manager, where the display
// does what a player's may: the focus goes elsewhere and clicks still come, the server stops
// answering, the server goes away. The game is on level 1 (DRAGON) with 600 coins, 480 x 768
// pixels (320 x 512 units at 1.5 pixels a unit).
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::readFile;

constexpr int kPixelsW = 480, kPixelsH = 768;
const char* const kTables[] = {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"};

// Where things are on level 1, in content units: its answer's tiles in order, and the rest.
struct At {
    double x, y;
};
const At kDragon[] = {{140.8, 389.1}, {256, 430.1},   {179.2, 389.1},
                      {217.6, 389.1}, {102.4, 430.1}, {217.6, 430.1}};
constexpr At kPlay{160, 332.8}, kHint{294.4, 430.1}, kVideo{300, 100}, kPanelButton{160, 281};

// What the game may do with its documents folder.
enum class Folder {
    Writable,
    // Not the game's to write (another user's, the game run as a user of its own when the test
    // runs as root): each save fails, the game plays on.
    Unwritable,
    // Vad.txt cannot be read (likewise): nothing at all is saved that run.
    UnreadableTable,
};

class OwnDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
#ifndef GALDREN_HAVE_XTEST
        WINDOW_TEST_CANNOT_RUN("built without XTest (scripts/deps installs libxtst-dev)");
#endif
        server = std::make_unique<x11_test::VirtualServer>(kPixelsW + 100, kPixelsH + 60,
                                                           dir + "/xvfb.txt");
        if (server->name().empty()) {
            WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                                   << readFile(dir + "/xvfb.txt"));
        }
        fs::create_directories(docs);
        std::ofstream(docs + "/coinsample.txt") << "{\"money\": 600}";
        std::ofstream(docs + "/Vad.txt") << "{\"money\": 1}";
        std::vector<std::string> argv = {GALDREN_BINARY,
                                         "--documents",
                                         docs,
                                         "--settings",
                                         dir + "/no-settings.json",
                                         "--pixels",
                                         std::to_string(kPixelsW) + "x" + std::to_string(kPixelsH),
                                         "--seed",
                                         "1",
                                         "--verbose"};
        if (folder != Folder::Writable) {
            // Root may write and read whatever the modes say: the game runs as another user, who
            // may only read the folder, and not that table at all.
            if (geteuid() == 0) {
                const std::vector<std::string> nobody = testing_support::asNobody();
                if (nobody.empty())
                    GTEST_SKIP() << "run by root without setpriv: no folder the game cannot write";
                fs::permissions(dir, fs::perms::all);
                argv.insert(argv.begin(), nobody.begin(), nobody.end());
            } else {
                fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec);
            }
            if (folder == Folder::UnreadableTable)
                fs::permissions(docs + "/Vad.txt", fs::perms::owner_write);
        }
        game = std::make_unique<sdl_test::Child>(
            argv,
            std::vector<std::string>{"DISPLAY=" + server->name(), "SDL_VIDEODRIVER=x11",
                                     "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY", "XAUTHORITY",
                                     "GALDREN_WINDOW_SHOT=" + dir + "/shot.png"},
            log);
        ASSERT_GT(game->pid(), 0);
    }
    void TearDown() override {
        game.reset();
        server.reset();
        std::error_code ec;
        fs::permissions(docs, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    // Waits for the first frame, then finds the window and gives it the focus.
    void attach(x11_test::Player& player) {
        ASSERT_TRUE(player.connected()) << "cannot reach " << server->name() << " with XTest";
        const auto until = Clock::now() + 60s;
        while (readFile(log).find("first frame") == std::string::npos) {
            ASSERT_EQ(game->wait(20ms), -1) << "ended before its first frame:\n" << readFile(log);
            ASSERT_LT(Clock::now(), until) << "no first frame:\n" << readFile(log);
        }
        ASSERT_TRUE(player.attach(game->pid(), 20s)) << "no window on " << server->name();
        player.focusWindow();
        ASSERT_TRUE(player.ping(15s)) << readFile(log);
    }
    // A click, and then the game at rest (window_shot.hpp): whatever the click set moving has
    // come to its end, however slowly the game runs (built with the thread sanitizer, say).
    void click(x11_test::Player& player, At at) {
        tap(player, at);
        std::this_thread::sleep_for(50ms);
        const std::string shot = dir + "/shot.png";
        std::error_code ec;
        fs::remove(shot, ec);
        game->signal(SIGUSR1);
        const auto until = Clock::now() + 60s;
        while (!fs::exists(shot)) {
            ASSERT_EQ(game->wait(20ms), -1) << "the game ended:\n" << readFile(log);
            ASSERT_LT(Clock::now(), until) << "the game never came to rest:\n" << readFile(log);
        }
    }
    // A click and no more: the press and release have reached the game.
    void tap(x11_test::Player& player, At at) {
        player.moveTo(static_cast<int>(at.x * 1.5), static_cast<int>(at.y * 1.5));
        player.button(true);
        std::this_thread::sleep_for(40ms);
        player.button(false);
    }
    // From the menu to level 1, where a hint is bought: 501 coins and one hint letter, saved.
    void buyAHint(x11_test::Player& player) {
        click(player, kPlay);
        click(player, kHint);
        click(player, kPanelButton);
        ASSERT_TRUE(holds("coinsample.txt", 501, 10s)) << readFile(docs + "/coinsample.txt");
    }
    // Whether the table's file holds that number within the time.
    bool holds(const std::string& file, int number, Clock::duration limit) {
        const auto until = Clock::now() + limit;
        do {
            auto table = nlohmann::json::parse(readFile(docs + "/" + file), nullptr, false);
            if (table.is_object() && table.value("money", -1) == number) return true;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < until);
        return false;
    }
    // Marks every table as written long ago, so that a write after this is told by its time.
    void markOld() {
        for (const char* table : kTables) {
            std::error_code ec;
            fs::last_write_time(docs + "/" + table, kOld, ec);
        }
    }
    bool allRewritten(Clock::duration limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            bool all = true;
            for (const char* table : kTables) {
                std::error_code ec;
                all = all && fs::last_write_time(docs + "/" + table, ec) > kOld + 24h && !ec;
            }
            if (all) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Waits for the game to say that.
    void awaitLine(const std::string& said, Clock::duration limit) {
        const auto until = Clock::now() + limit;
        while (readFile(log).find(said) == std::string::npos) {
            ASSERT_EQ(game->wait(20ms), -1) << "the game ended:\n" << readFile(log);
            ASSERT_LT(Clock::now(), until) << "never said \"" << said << "\":\n" << readFile(log);
        }
    }

    Folder folder = Folder::Writable;
    const fs::file_time_type kOld = fs::file_time_type::clock::now() - 87600h;
    std::string dir = testing_support::makeTempDir("display");
    std::string docs = dir + "/docs", log = dir + "/output.txt";
    std::unique_ptr<x11_test::VirtualServer> server;
    std::unique_ptr<sdl_test::Child> game;
};

// With the focus elsewhere the game is paused and its picture still. A click on it brings the
// focus back, which resumes the game, and presses nothing: the answer spelt after it wins the
// level. Had the waking click pressed its tile as well, the row would have been DDRAGO, wrong.
TEST_F(OwnDisplay, AClickIntoAPausedWindowResumesItAndPressesNothing) {
    x11_test::Player player(server->name());
    attach(player);
    if (HasFatalFailure()) return;
    click(player, kPlay);
    markOld();
    player.focusAway();
    ASSERT_TRUE(allRewritten(10s)) << "the game did not hear of the focus going:\n"
                                   << readFile(log);
    markOld();
    tap(player, kDragon[0]);
    const auto until = Clock::now() + 10s;
    while (!player.focused() && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(player.focused()) << "the click did not bring the focus back";
    ASSERT_TRUE(allRewritten(10s)) << "the game did not resume:\n" << readFile(log);
    for (At tile : kDragon) click(player, tile);
    EXPECT_TRUE(holds("Vad.txt", 2, 15s)) << "level 1 was not won:\n"
                                          << readFile(docs + "/Vad.txt") << readFile(log);
    EXPECT_TRUE(holds("coinsample.txt", 610, 1s)) << readFile(docs + "/coinsample.txt");
}

// The display fails at some moment of play, idle or drawing: it stops answering (SIGSTOP), and
// then perhaps a SIGTERM comes; it goes away (SIGKILL); or another client destroys the game's
// window. The game says so in one line of its own and exits 1, and what it had done before is all
// on disk: there is no save at the end, so this holds only if each frame wrote its changes before
// it called the display again. What the saves could not keep (a folder the game cannot write, a
// table it cannot read) that line names instead, as the exit of a window closed then does.
enum class Moment {
    // Nothing happens: the game waits for input on the menu, or on level 1.
    AtTheMenu,
    OnALevel,
    // A hint bought on level 1 that is not on the disk: with a folder the game cannot write, once
    // the save's retry has failed too and the game has said so in its dialog; with a table it
    // cannot read, after the dialog that said so at the start was closed.
    AHintUnsaved,
    // The rewarded video plays, the window drawing every frame, after a hint was bought: 501
    // coins, one hint letter, level 1.
    InTheVideo,
    // A few ms after the tap that wins level 1 (DRAGON): the kill lands before that tap was
    // handled or after the win was, never between the win and its writing (600 coins and level 1,
    // or 610 and level 2).
    JustAfterTheWin,
    // The win on disk, its sequence playing on to the next level: 610 coins, level 2.
    InTheWinSequence,
};
// Close and Term are no failure of the display: the window is closed, as the control for it on
// its frame does, or the game gets a SIGTERM, and the exit is the game's own.
enum class How { Stop, StopThenTerm, Kill, DestroyWindow, Close, Term };

struct Failure {
    const char* name;
    Moment moment;
    How how;
    // The line, around "the display :N"; a destroyed window is told by whichever request meets
    // it first, a window's or a drawable's, so its line may start either way.
    std::vector<std::string> before;
    std::string after;
    std::chrono::milliseconds delay = 0ms;  // from the moment to the failure
    Folder folder = Folder::Writable;
    // The tables whose change the line names as lost ("a.txt and b.txt"); none: "progress saved".
    std::string lost = "";
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class DisplayFails : public OwnDisplay, public ::testing::WithParamInterface<Failure> {
  protected:
    void SetUp() override {
        folder = GetParam().folder;
        OwnDisplay::SetUp();
    }
    // Whether the game shows its own dialog: the panel's colour where only the panel is, in its
    // margin left of the message, at the height of the window's middle.
    bool showsADialog(x11_test::Player& player) {
        const auto image = player.grab();
        const int x = static_cast<int>(30 * 1.5), y = image.height / 2;
        if (image.width <= x || image.height <= y) return false;
        const std::uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
        const int panel[] = {246, 241, 230};
        for (int c = 0; c < 3; ++c) {
            const int value = static_cast<int>((pixel >> (16 - 8 * c)) & 0xff);
            if (std::abs(value - panel[c]) > 8) return false;
        }
        return true;
    }
    int money() {
        auto table = nlohmann::json::parse(readFile(docs + "/coinsample.txt"), nullptr, false);
        return table.is_object() ? table.value("money", -1) : -1;
    }
};

TEST_P(DisplayFails, TheGameSaysSoInOneLineThatNamesWhatIsLostAndExits1) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const Failure& f = GetParam();
    {
        // Gone before the server is stopped or killed: its own connection would hang or end
        // this process.
        x11_test::Player player(server->name());
        attach(player);
        if (HasFatalFailure()) return;
        if (f.moment == Moment::OnALevel) {
            click(player, kPlay);
        } else if (f.moment == Moment::AHintUnsaved) {
            const std::string told = "what is played now is lost when the game closes";
            if (f.folder == Folder::UnreadableTable) {
                // Told at once, in the window too; Enter closes the dialog.
                awaitLine(told, 10s);
                if (HasFatalFailure()) return;
                EXPECT_TRUE(showsADialog(player)) << "no dialog in the window";
                player.key(true, true);
                player.key(true, false);
                click(player, kPlay);
                EXPECT_FALSE(showsADialog(player)) << "the dialog stayed";
                click(player, kHint);
                click(player, kPanelButton);
            } else {
                // A failed save is tried again: no rest to wait for, but the log tells.
                click(player, kPlay);
                click(player, kHint);
                tap(player, kPanelButton);
                awaitLine("cannot save coinsample.txt and hint.txt in " + docs, 10s);
                if (HasFatalFailure()) return;
                EXPECT_FALSE(showsADialog(player)) << "told before the retry failed";
                awaitLine(told, 10s);
                if (HasFatalFailure()) return;
                const auto until = Clock::now() + 10s;
                while (!showsADialog(player) && Clock::now() < until)
                    std::this_thread::sleep_for(50ms);
                EXPECT_TRUE(showsADialog(player)) << "no dialog in the window";
            }
        } else if (f.moment == Moment::InTheVideo) {
            buyAHint(player);
            if (HasFatalFailure()) return;
            click(player, kVideo);
            tap(player, kPanelButton);  // the video: nothing rests until it ends
            std::this_thread::sleep_for(300ms);
        } else if (f.moment != Moment::AtTheMenu) {
            click(player, kPlay);
            for (size_t i = 0; i + 1 < std::size(kDragon); ++i) click(player, kDragon[i]);
            tap(player, kDragon[std::size(kDragon) - 1]);
            if (f.moment == Moment::InTheWinSequence) {
                ASSERT_TRUE(holds("Vad.txt", 2, 15s)) << readFile(docs + "/Vad.txt");
            }
        }
        std::this_thread::sleep_for(f.delay);
        if (f.how == How::DestroyWindow) player.destroy();
        if (f.how == How::Close) player.close();
        if (f.how == How::Term) game->signal(SIGTERM);
    }
    if (f.how == How::Stop || f.how == How::StopThenTerm) server->signal(SIGSTOP);
    if (f.how == How::Kill) server->signal(SIGKILL);
    if (f.how == How::StopThenTerm) {
        std::this_thread::sleep_for(300ms);
        game->signal(SIGTERM);
    }
    ASSERT_EQ(game->wait(60s), 1) << readFile(log);
    const std::string said = readFile(log);
    // The exit's line, whoever tells it: what the display did, then what the saves could not keep.
    const std::string saved =
        f.lost.empty() ? ", its progress saved\n"
                       : ": cannot save " + f.lost + " in " + docs + " as the game quits (";
    std::string lines;
    bool found = false;
    for (const std::string& before : f.before) {
        const std::string line = f.how == How::Close || f.how == How::Term
                                     ? "galdren-quiz" + saved
                                     : "galdren-quiz: " + before + "the display " + server->name() +
                                           f.after + (f.lost.empty() ? ": the game quits" : "") +
                                           saved;
        found = found || said.find(line) != std::string::npos;
        lines += "\n  " + line;
    }
    EXPECT_TRUE(found) << "none of the lines" << lines << "in:\n" << said;
    if (!f.lost.empty()) {
        EXPECT_NE(said.find("); what changed since their last save is lost\n"), std::string::npos)
            << said;
    }
    EXPECT_EQ(said.find("the game quits"), said.rfind("the game quits")) << said;
    EXPECT_EQ(said.find("XIO"), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
    switch (f.moment) {
        case Moment::AtTheMenu:
        case Moment::OnALevel:
        case Moment::AHintUnsaved:
            EXPECT_TRUE(holds("coinsample.txt", 600, 0s)) << readFile(docs + "/coinsample.txt");
            EXPECT_FALSE(fs::exists(docs + "/hint.txt"));
            break;
        case Moment::InTheVideo:
            EXPECT_TRUE(holds("coinsample.txt", 501, 0s)) << readFile(docs + "/coinsample.txt");
            EXPECT_TRUE(holds("hint.txt", 1, 0s)) << readFile(docs + "/hint.txt");
            EXPECT_TRUE(holds("Vad.txt", 1, 0s)) << readFile(docs + "/Vad.txt");
            break;
        case Moment::JustAfterTheWin: {
            const bool won = holds("Vad.txt", 2, 0s);
            EXPECT_TRUE(won || holds("Vad.txt", 1, 0s)) << readFile(docs + "/Vad.txt");
            EXPECT_EQ(money(), won ? 610 : 600) << readFile(docs + "/Vad.txt");
            break;
        }
        case Moment::InTheWinSequence:
            EXPECT_TRUE(holds("coinsample.txt", 610, 0s)) << readFile(docs + "/coinsample.txt");
            EXPECT_TRUE(holds("Vad.txt", 2, 0s)) << readFile(docs + "/Vad.txt");
            break;
    }
    for (const auto& entry : fs::directory_iterator(docs)) {
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path() << " was left behind";
    }
}

const std::vector<std::string> kPlain = {""};
const std::vector<std::string> kAskedToStop = {"asked to stop while "};
const std::vector<std::string> kLost = {"lost the connection to "};
const std::vector<std::string> kWindowLost = {
    "lost its window (BadWindow (invalid Window parameter)) on ",
    "lost its window (BadDrawable (invalid Pixmap or Window parameter)) on "};

INSTANTIATE_TEST_SUITE_P(
    Display, DisplayFails,
    ::testing::Values(
        Failure{"StoppedAtTheMenu", Moment::AtTheMenu, How::Stop, kPlain,
                " has not answered for 10 s"},
        Failure{"StoppedOnALevel", Moment::OnALevel, How::Stop, kPlain,
                " has not answered for 10 s"},
        Failure{"StoppedAfterASaveFailedAgain", Moment::AHintUnsaved, How::Stop, kPlain,
                " has not answered for 10 s", 0ms, Folder::Unwritable,
                "coinsample.txt and hint.txt"},
        Failure{"GoneAfterASaveFailedAgain", Moment::AHintUnsaved, How::Kill, kLost, "", 0ms,
                Folder::Unwritable, "coinsample.txt and hint.txt"},
        Failure{"ClosedAfterASaveFailedAgain", Moment::AHintUnsaved, How::Close, kPlain, "", 0ms,
                Folder::Unwritable, "coinsample.txt and hint.txt"},
        Failure{"SigtermAfterASaveFailedAgain", Moment::AHintUnsaved, How::Term, kPlain, "", 0ms,
                Folder::Unwritable, "coinsample.txt and hint.txt"},
        Failure{"ClosedWithATableItCannotRead", Moment::AHintUnsaved, How::Close, kPlain, "", 0ms,
                Folder::UnreadableTable, "coinsample.txt and hint.txt"},
        Failure{"StoppedInTheVideo", Moment::InTheVideo, How::Stop, kPlain,
                " has not answered for 10 s"},
        Failure{"StoppedThenSigtermInTheVideo", Moment::InTheVideo, How::StopThenTerm, kAskedToStop,
                " was not answering"},
        Failure{"GoneInTheVideo", Moment::InTheVideo, How::Kill, kLost, ""},
        Failure{"GoneAtOnceAfterTheWin", Moment::JustAfterTheWin, How::Kill, kLost, "", 0ms},
        Failure{"Gone10msAfterTheWin", Moment::JustAfterTheWin, How::Kill, kLost, "", 10ms},
        Failure{"Gone30msAfterTheWin", Moment::JustAfterTheWin, How::Kill, kLost, "", 30ms},
        Failure{"GoneInTheWinSequence", Moment::InTheWinSequence, How::Kill, kLost, ""},
        Failure{"StoppedInTheWinSequence", Moment::InTheWinSequence, How::Stop, kPlain,
                " has not answered for 10 s", 200ms},
        Failure{"WindowDestroyedInTheVideo", Moment::InTheVideo, How::DestroyWindow, kWindowLost,
                ""},
        Failure{"WindowDestroyedInTheWinSequence", Moment::InTheWinSequence, How::DestroyWindow,
                kWindowLost, ""}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace

#endif  // GALDREN_HAVE_SDL
