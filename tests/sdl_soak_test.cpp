// The real program in a real window, played at random the way an impatient player plays: clicks
// anywhere (most of them on or near the buttons), drags, Enter and Escape, the focus taken away
// and given back, all at irregular real times, on an X server of the test's own. All along, the
// window must answer the window manager's ping; then the game is killed in the middle of it, and
// what it left must be whole and be where the next run starts; that run ends with SIGTERM, exits
// 0 and writes its saves. The time played adapts to how fast the machine starts the game (the
// sanitizer build is several times slower), so the test stays well under half a minute.
// GALDREN_SOAK_SEED=N plays another seed (the default is 1); a failure names the seed and the
// player's last actions.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "app/save_journal.hpp"
#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// A frozen loop never answers; a busy machine answers late, so the limit is wide.
constexpr auto kAnswerLimit = 15s;
// The whole test, start-ups and exits included, stays within this.
constexpr auto kBudget = 24s;
constexpr int kPixelsW = 480, kPixelsH = 768;  // 320 x 512 units at 1.5 pixels a unit
const char* const kTables[] = {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"};

using testing_support::readFile;

// The last lines of a log, for a failure message.
std::string tail(const std::string& path) {
    std::string text = readFile(path);
    return text.size() > 3000 ? "..." + text.substr(text.size() - 3000) : text;
}

bool hasEnded(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT: the status stays for Child::wait to collect.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Where the buttons are, in content units, and how often to aim near each: the menu's Play, the
// level's tiles, slots, erase, hint, video, coin store, share, link and back, the panels' main
// and close buttons and the band where a dialog's buttons sit. A third of the clicks land
// anywhere.
struct Spot {
    double x, y, weight;
};
const Spot kSpots[] = {
    {160, 333, 3},                                                                    // Play
    {26, 389, 1},    {64, 389, 1},    {102, 389, 1},   {141, 389, 1}, {179, 389, 1},  // tiles
    {218, 389, 1},   {256, 389, 1},   {26, 430, 1},    {64, 430, 1},  {102, 430, 1},  //
    {141, 430, 1},   {179, 430, 1},   {218, 430, 1},   {256, 430, 1},                 //
    {80, 307, 0.5},  {144, 307, 0.5}, {208, 307, 0.5},                                // slots
    {294, 389, 2},   {294, 430, 2},                                                   // erase, hint
    {289, 100, 1.5}, {289, 150, 1.5}, {9, 100, 0.7},   {9, 150, 0.5}, {26, 17, 1},    // side, back
    {160, 281, 2.5}, {40, 206, 1.5},                                                  // panels
};
constexpr double kDialogBand = 2, kAnywhere = 8;

class RandomPlayer {
  public:
    RandomPlayer(x11_test::Player& p, unsigned seed) : p_(p), rng_(seed) {}

    // One thing a player does, with the real pauses inside it.
    void act() {
        const double r = uniform(0, 1);
        if (r < 0.07) {
            key(true);
        } else if (r < 0.14) {
            key(false);
        } else if (r < 0.20) {
            drag();
        } else if (r < 0.25) {
            for (int i = 0, n = 2 + pick(3); i < n; ++i) click(aim(), 0, 30);  // impatient
        } else if (r < 0.28) {
            note("focus away");
            p_.focusAway();
            pause(30, 500);
            p_.focusWindow();
        } else {
            click(aim(), 0, 150);
        }
    }
    // The time between two actions: mostly short, sometimes a player's thinking pause.
    void gap() {
        const double r = uniform(0, 1);
        pause(0, r < 0.6 ? 40 : r < 0.93 ? 250 : 800);
    }
    std::string trail() const {
        std::string out;
        for (const auto& a : trail_) out += "  " + a + "\n";
        return out;
    }
    int actions() const { return actions_; }

  private:
    struct Point {
        int x, y;
    };
    double uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng_); }
    int pick(int n) { return std::uniform_int_distribution<>(0, n - 1)(rng_); }
    void pause(int loMs, int hiMs) {
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<long>(uniform(loMs, hiMs) * 1000)));
    }
    Point toPixels(double x, double y) {
        auto clampTo = [](double v, int size) {
            return std::clamp(static_cast<int>(v), 0, size - 1);
        };
        return {clampTo(x * p_.width() / 320, p_.width()),
                clampTo(y * p_.height() / 512, p_.height())};
    }
    Point aim() {
        double total = kDialogBand + kAnywhere;
        for (const Spot& s : kSpots) total += s.weight;
        double r = uniform(0, total);
        if (r < kAnywhere) return toPixels(uniform(0, 320), uniform(0, 512));
        r -= kAnywhere;
        if (r < kDialogBand) return toPixels(uniform(60, 260), uniform(270, 320));
        r -= kDialogBand;
        for (const Spot& s : kSpots) {
            if (r < s.weight) return toPixels(s.x + uniform(-7, 7), s.y + uniform(-7, 7));
            r -= s.weight;
        }
        return toPixels(160, 256);
    }
    void click(Point at, int holdLo, int holdHi) {
        note("click " + std::to_string(at.x) + "," + std::to_string(at.y));
        p_.moveTo(at.x, at.y);
        p_.button(true);
        pause(holdLo, holdHi);
        p_.button(false);
    }
    void drag() {
        Point from = aim(), to = aim();
        note("drag " + std::to_string(from.x) + "," + std::to_string(from.y) + " to " +
             std::to_string(to.x) + "," + std::to_string(to.y));
        p_.moveTo(from.x, from.y);
        p_.button(true);
        for (int i = 1, n = 1 + pick(6); i <= n; ++i) {
            pause(5, 40);
            p_.moveTo(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n);
        }
        p_.button(false);
    }
    void key(bool enter) {
        note(enter ? "Enter" : "Escape");
        p_.key(enter, true);
        pause(0, 80);
        p_.key(enter, false);
    }
    void note(std::string what) {
        ++actions_;
        trail_.push_back(std::to_string(actions_) + ": " + std::move(what));
        if (trail_.size() > 12) trail_.pop_front();
    }

    x11_test::Player& p_;
    std::mt19937 rng_;
    std::deque<std::string> trail_;
    int actions_ = 0;
};

class WindowSoak : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
#ifndef GALDREN_HAVE_XTEST
        WINDOW_TEST_CANNOT_RUN("built without XTest (scripts/deps installs libxtst-dev)");
#endif
        if (const char* s = std::getenv("GALDREN_SOAK_SEED")) seed = std::strtoul(s, nullptr, 10);
        server = std::make_unique<x11_test::VirtualServer>(kPixelsW + 100, kPixelsH + 60,
                                                           dir + "/xvfb.txt");
        if (server->name().empty()) {
            WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                                   << tail(dir + "/xvfb.txt"));
        }
        // The link icon opens the page through this stand-in rather than a real browser.
        fs::create_directories(dir + "/bin");
        std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(dir + "/bin/xdg-open", fs::perms::owner_all);
        std::ofstream(settings) << "{\"socialPage\": \"https://example.org/galdren\"}\n";
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::unique_ptr<sdl_test::Child> launch(const std::string& log, unsigned gameSeed) {
        const char* path = std::getenv("PATH");
        return std::make_unique<sdl_test::Child>(
            std::vector<std::string>{
                GALDREN_BINARY, "--documents", docs, "--settings", settings, "--pixels",
                std::to_string(kPixelsW) + "x" + std::to_string(kPixelsH), "--signed-in", "--seed",
                std::to_string(gameSeed), "--verbose"},
            std::vector<std::string>{"DISPLAY=" + server->name(), "SDL_VIDEODRIVER=x11",
                                     "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY", "XAUTHORITY",
                                     "PATH=" + dir + "/bin:" + (path ? path : "/usr/bin:/bin")},
            log);
    }

    // Waits for the first frame and the window; false (with the failure told) otherwise.
    bool started(sdl_test::Child& run, const std::string& log, x11_test::Player& player) {
        const auto until = Clock::now() + 60s;
        while (readFile(log).find("first frame") == std::string::npos) {
            if (hasEnded(run.pid()) || Clock::now() > until) {
                ADD_FAILURE() << "no first frame:\n" << tail(log);
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (!player.attach(run.pid(), 20s)) {
            ADD_FAILURE() << "the game's window was not found on " << server->name();
            return false;
        }
        return true;
    }

    // Plays until the time is up, checking after every action that the window still answers.
    void play(RandomPlayer& random, x11_test::Player& player, sdl_test::Child& run,
              const std::string& log, Clock::duration length) {
        const auto until = Clock::now() + length;
        while (Clock::now() < until) {
            random.act();
            ASSERT_FALSE(hasEnded(run.pid())) << "the game ended, after:\n"
                                              << random.trail() << tail(log);
            ASSERT_TRUE(player.ping(kAnswerLimit)) << "the window stopped answering, after:\n"
                                                   << random.trail() << tail(log);
            random.gap();
        }
    }

    // Every saved file is one whole JSON object (a write the kill cut off can only have left its
    // temporary file); no file was found damaged. A table the game had no reason to write yet
    // (unchanged, and no focus change so far) may be missing after a kill. A kill in the middle
    // of a change of several tables may leave its journal: the tables are then what it holds,
    // as the next start finishes it.
    std::map<std::string, Json> savedFiles(bool killed) {
        std::map<std::string, Json> out, journaled;
        for (const auto& entry : fs::directory_iterator(docs)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".bad"), std::string::npos) << name << " was set aside";
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
                EXPECT_TRUE(killed) << name << " was left behind";
                continue;
            }
            if (name == app::kJournalFile) {
                EXPECT_TRUE(killed) << name << " was left behind";
                app::JournalEntries entries;
                if (app::decodeJournal(readFile(entry.path().string()), entries)) {
                    for (const auto& [file, text] : entries) journaled[file] = Json::parse(text);
                }
                continue;
            }
            Json parsed = Json::parse(readFile(entry.path().string()), nullptr, false);
            EXPECT_TRUE(parsed.is_object()) << name << " is not a whole JSON object:\n"
                                            << readFile(entry.path().string());
            out[name] = parsed;
        }
        for (const auto& [file, table] : journaled) out[file] = table;
        for (const char* table : kTables) {
            if (!killed) {
                EXPECT_EQ(out.count(table), 1u) << table << " is missing";
            }
        }
        return out;
    }

    // Marks every saved file as old, so a write after this is told by its time.
    void markOld() {
        for (const auto& entry : fs::directory_iterator(docs)) {
            std::error_code ec;
            fs::last_write_time(entry.path(), kOld, ec);
        }
    }
    // Every table written since markOld, and the change that wrote them over: a change of several
    // tables removes its journal only after the last of them is in place.
    bool allRewritten() {
        for (const char* table : kTables) {
            std::error_code ec;
            if (fs::last_write_time(docs + "/" + table, ec) <= kOld + 24h || ec) return false;
        }
        std::error_code ec;
        return !fs::exists(docs + "/" + app::kJournalFile, ec) && !ec;
    }

    // Ten years back: no write of this run can carry that time.
    const fs::file_time_type kOld = fs::file_time_type::clock::now() - 87600h;
    unsigned seed = 1;
    std::string dir = testing_support::makeTempDir("soak");
    std::string docs = dir + "/docs", settings = dir + "/settings.json";
    std::unique_ptr<x11_test::VirtualServer> server;
};

TEST_F(WindowSoak, RandomPlayKeepsItAnsweringAKillLosesNoSaveAndTheNextRunGoesOnFromThem) {
    const auto began = Clock::now();
    SCOPED_TRACE("GALDREN_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    // A player with coins to spend on hints and the store, somewhere along the levels.
    const int levels[] = {1, 2, 10, 13, 17, 100, 140, 169};
    fs::create_directories(docs);
    std::ofstream(docs + "/coinsample.txt") << "{\"money\": 600}";
    std::ofstream(docs + "/Vad.txt") << "{\"money\": " << levels[rng() % std::size(levels)] << "}";

    // The first run: played, then killed in the middle of it.
    const std::string log1 = dir + "/run1.txt";
    x11_test::Player player(server->name());
    ASSERT_TRUE(player.connected()) << "cannot reach " << server->name() << " with XTest";
    auto run = launch(log1, seed);
    ASSERT_GT(run->pid(), 0);
    ASSERT_TRUE(started(*run, log1, player));
    const auto startUp = Clock::now() - began;
    // What is left of the budget after this run's start, a second start and a short second run.
    const auto left = kBudget - (Clock::now() - began) - 2 * startUp - 5s;
    const auto length = std::clamp<Clock::duration>(left, 2s, 10s);
    RandomPlayer random(player, seed);
    play(random, player, *run, log1, length);
    if (HasFatalFailure()) return;
    random.act();  // still going when the kill comes
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 40));
    run->signal(SIGKILL);
    ASSERT_EQ(run->wait(20s), -2);
    std::cout << "first run: " << random.actions() << " actions in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(length).count()
              << " ms, then killed\n";
    const auto killed = savedFiles(true);
    for (const char* worry : {"cannot", "set aside", "not a JSON"}) {
        EXPECT_EQ(readFile(log1).find(worry), std::string::npos) << tail(log1);
    }
    for (const auto& [name, table] : killed) std::cout << "  " << name << ": " << table << "\n";
    if (HasFailure()) return;

    // The second run reads them as they were: the focus taken away makes it write every table,
    // and each is what the killed run left.
    markOld();
    const std::string log2 = dir + "/run2.txt";
    run = launch(log2, seed + 1);
    ASSERT_TRUE(started(*run, log2, player));
    player.focusWindow();
    // SDL holds a focus change back for a moment; a loss that came before it had taken the gain
    // would tell the game nothing.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(player.ping(kAnswerLimit)) << tail(log2);
    player.focusAway();
    const auto until = Clock::now() + 30s;
    while (!allRewritten() && Clock::now() < until) {
        ASSERT_TRUE(player.ping(kAnswerLimit)) << tail(log2);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(allRewritten()) << "losing the focus did not save every table:\n" << tail(log2);
    const auto resumed = savedFiles(false);
    for (const auto& [name, table] : killed) {
        EXPECT_EQ(resumed.at(name), table) << name << " is not what was left";
    }
    player.focusWindow();

    // A short stretch of play, ended by SIGTERM in the middle of it: exit 0 and every table
    // written on the way out.
    RandomPlayer again(player, seed + 1);
    const auto second = std::clamp<Clock::duration>(kBudget - (Clock::now() - began) - 3s, 1s, 3s);
    play(again, player, *run, log2, second);
    if (HasFatalFailure()) return;
    again.act();
    markOld();
    run->signal(SIGTERM);
    ASSERT_EQ(run->wait(20s), 0) << tail(log2);
    EXPECT_TRUE(allRewritten()) << "SIGTERM did not save every table:\n" << tail(log2);
    savedFiles(false);
    const std::string said = readFile(log2);
    for (const char* worry : {"cannot", "set aside", "not a JSON"}) {
        EXPECT_EQ(said.find(worry), std::string::npos) << said;
    }
    const auto figures = said.find("frames drawn");
    ASSERT_NE(figures, std::string::npos) << said;
    const auto line = said.rfind('\n', figures) + 1;
    std::cout << said.substr(line, said.find('\n', figures) - line) << "\n";
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
