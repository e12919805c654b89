// Seeded random sessions over every level on file: thousands of driver commands of every kind,
// with the clock driven in fractional steps as a window's frames come, and after every command
// the checks that the row, the tiles, the placed letters, the counter, the balance, the saved
// files and the size of the display list agree with one another.
//
// Each session runs in a child process, and each command under a guard: a command that does not
// return (a clock that never reaches the end of a transition, say) fails the test in seconds,
// naming the command, instead of holding the suite.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/saved_values.hpp"
#include "support/harness.hpp"
#include "support/shipped_levels.hpp"

namespace {

using testing_support::Harness;
using testing_support::HarnessOptions;
using Json = nlohmann::json;

constexpr int kCommands = 3000;
constexpr unsigned kGuardSeconds = 5;  // far beyond what any one command takes
constexpr double kFrameMs = 1000.0 / 60;

// The overlays' buttons are made anew at every opening and the earlier ones stay hidden in their
// screen until it is left, by design; they are counted apart from the screen's size.
const std::set<std::string> kOverlayControls = {"RevealB", "xB3", "Purchase", "xB", "VidB", "xB2"};

struct Level {
    std::string scene;
    std::string answer;
};

std::vector<Level> levelsOnFile() {
    std::vector<Level> out;
    for (const auto& r : testing_support::shippedLevels().catalog.records())
        out.push_back({r.sceneName(), r.Answers});
    return out;
}

bool isLevel(const std::string& scene) {
    return scene.rfind("game", 0) == 0;
}

// The members of each scene's group and the other objects on the stage, from a dump.
struct Stage {
    std::map<std::string, std::vector<Json>> screens;  // by group name
    std::vector<Json> loose;                           // on the stage outside any screen
};

Stage split(const Json& objects) {
    Stage s;
    std::set<std::string> groups;
    for (const auto& o : objects) {
        if (o["parent"] == "stage" && o["kind"] == "group") groups.insert(o["name"]);
    }
    for (const auto& o : objects) {
        const std::string parent = o["parent"];
        if (groups.count(parent)) {
            s.screens[parent].push_back(o);
        } else if (!(parent == "stage" && o["kind"] == "group")) {
            s.loose.push_back(o);
        }
    }
    return s;
}

size_t ownSize(const std::vector<Json>& members) {
    size_t n = 0;
    for (const auto& o : members) n += kOverlayControls.count(o.value("name", "")) == 0;
    return n;
}

// The busiest screen: the largest group any level builds, with a row of letters, a second row
// placed over one still spinning out from an erase, every hint letter, the win's three objects and
// the dimming rectangle.
size_t busiestScreen(const std::vector<Level>& levels) {
    Harness h;
    size_t built = 0, longest = 0;
    for (const auto& l : levels) {
        h.run("goto " + l.scene);
        built = std::max(built, ownSize(split(h.driver().dumpObjects()).screens[l.scene]));
        longest = std::max(longest, l.answer.size());
    }
    return built + 3 * longest + 4;
}

// What one session saw go wrong, or nothing.
class Checker {
  public:
    Checker(Harness& h, const std::vector<Level>& levels, size_t bound) : h_(h), bound_(bound) {
        for (const auto& l : levels) answers_[l.scene] = l.answer;
    }

    // `framed`: the command ran at least one frame, so every transition it started has moved.
    std::string check(bool framed) {
        state_ = h_.driver().stateEvent();
        const Json& state = state_;
        const Stage stage = split(h_.driver().dumpObjects());
        screen_ = stage.screens.count(state.value("scene", ""))
                      ? stage.screens.at(state.value("scene", ""))
                      : std::vector<Json>{};
        std::string why = checkBalance(state);
        if (why.empty()) why = checkFiles();
        if (why.empty()) why = checkSize(stage);
        const std::string scene = state.value("scene", "");
        if (why.empty() && isLevel(scene) && state.contains("row") && !state["row"].is_null()) {
            why = checkRow(
                state["row"], answers_.at(scene),
                stage.screens.count(scene) ? stage.screens.at(scene) : std::vector<Json>{}, framed);
            if (why.empty() && framed && stage.screens.count(scene))
                why = checkCounter(state, stage.screens.at(scene));
        }
        return why;
    }

    // What a player sees to do next: a tile right in the row's next slot (0: none), the close
    // button of an open overlay (empty: none), and whether the menu is up.
    struct Sight {
        int rightTile = 0;
        std::string closeButton;
        bool onMenu = false;
    };
    Sight sight() const {
        Sight s;
        s.onMenu = state_.value("scene", "") == "menu2";
        s.rightTile = rightTile();
        for (const auto& o : screen_) {
            const std::string name = o.value("name", "");
            if ((name == "xB" || name == "xB2" || name == "xB3") && o["opacity"].get<double>() > 0)
                s.closeButton = name;
        }
        return s;
    }

  private:
    int rightTile() const {
        const std::string scene = state_.value("scene", "");
        if (!isLevel(scene) || !state_.contains("row") || state_["row"].is_null()) return 0;
        const int cursor = state_["row"]["cursor"];
        const std::string& answer = answers_.at(scene);
        if (cursor < 1 || cursor > static_cast<int>(answer.size())) return 0;
        for (const auto& o : screen_) {
            const std::string name = o.value("name", "");
            if (name.rfind("tile", 0) == 0 && o["opacity"].get<double>() == 1 &&
                o.value("text", "") == answer.substr(cursor - 1, 1)) {
                return std::stoi(name.substr(4));
            }
        }
        return 0;
    }

    Harness& h_;
    size_t bound_;
    std::map<std::string, std::string> answers_;
    Json state_;
    std::vector<Json> screen_;  // the current scene's members

    static std::string checkBalance(const Json& state) {
        const Json& money = state["money"]["money"];
        if (!money.is_number() || money.get<double>() < 0 ||
            money.get<double>() != static_cast<double>(money.get<long long>())) {
            return "the balance is not a whole number of 0 or more: " + money.dump();
        }
        return "";
    }

    std::string checkFiles() const {
        for (const char* file : {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"}) {
            std::ifstream in(h_.documentsDir() + "/" + file);
            if (!in) continue;  // not written yet
            std::stringstream text;
            text << in.rdbuf();
            Json j = Json::parse(text.str(), nullptr, false);
            if (j.is_discarded() || !j.is_object()) {
                return std::string("the saved file ") + file +
                       " is no whole JSON object: " + text.str();
            }
        }
        return "";
    }

    std::string checkSize(const Stage& stage) const {
        if (stage.screens.size() > 2) {
            return std::to_string(stage.screens.size()) + " screens on the stage at once";
        }
        for (const auto& [name, members] : stage.screens) {
            if (ownSize(members) > bound_) {
                return "the screen " + name + " holds " + std::to_string(ownSize(members)) +
                       " objects; the busiest screen holds " + std::to_string(bound_);
            }
            std::map<std::string, int> shown;
            for (const auto& o : members) {
                const std::string n = o.value("name", "");
                if (kOverlayControls.count(n) && o["opacity"].get<double>() > 0) ++shown[n];
            }
            for (const auto& [n, count] : shown) {
                if (count > 1) return std::to_string(count) + " of " + n + " are shown at once";
            }
        }
        if (stage.loose.size() > 1) {
            std::string names;
            for (const auto& o : stage.loose) names += " " + o.value("name", "?");
            return "objects gather on the stage outside the screens:" + names;
        }
        return "";
    }

    // The row's flags, its tiles and its letters tell one story.
    static std::string checkRow(const Json& row, const std::string& answer,
                                const std::vector<Json>& members, bool framed) {
        const int N = static_cast<int>(answer.size());
        const int rightup = row["rightup"], wrongup = row["wrongup"], cursor = row["cursor"];
        const bool started = row["started"], inputOn = row["inputOn"];
        int flags = 0;
        for (const auto& f : row["nextw"]) flags += f.get<bool>();
        if (rightup < 0 || rightup > N || (wrongup != 0 && wrongup != 1))
            return "counts out of range";
        if (flags > 1) return "two slots are next at once";

        // A placed letter in its slot, not spinning out; a tile that was used up.
        std::multiset<std::string> placed, used;
        int spinning = 0;
        std::map<int, Json> letters;
        std::map<int, Json> slots;
        for (const auto& o : members) {
            const std::string name = o.value("name", "");
            if (name.rfind("letter", 0) == 0) {
                if (framed && o["opacity"].get<double>() == 0)
                    return name + " is left transparent on the screen";
                if (o["rotation"].get<double>() != 0) {
                    ++spinning;
                    continue;
                }
                const int k = std::stoi(name.substr(6));
                // Letters an erase has just taken start to spin with the next frame; until then
                // a new one may stand over them.
                if (letters.count(k) && framed)
                    return "two letters stand in slot " + std::to_string(k);
                letters[k] = o;
                placed.insert(o.value("text", ""));
            } else if (name.rfind("slot", 0) == 0) {
                slots[std::stoi(name.substr(4))] = o;
            } else if (name.rfind("tile", 0) == 0 && o["opacity"].get<double>() == 0) {
                used.insert(o.value("text", ""));
            }
        }
        for (const auto& [k, l] : letters) {
            if (k < 1 || k > N)
                return "a letter in slot " + std::to_string(k) + " of " + std::to_string(N);
            if (l["x"] != slots[k]["x"] || l["y"] != slots[k]["y"])
                return "letter" + std::to_string(k) + " stands off its slot";
        }
        int right = 0;
        for (const auto& [k, l] : letters) right += l.value("text", "") == answer.substr(k - 1, 1);

        if (cursor == 0) {  // solved
            if (inputOn || rightup != N) return "a solved row with input open or not all right";
            if (static_cast<int>(letters.size()) != N || right != N)
                return "a solved row without its answer in the slots";
            return "";
        }
        if (used != placed) return "the used tiles are not the placed letters";
        if (!started) {
            if (rightup != 0 || wrongup != 0 || flags != 0 || cursor != 1)
                return "an empty row with counts or a cursor left";
            if (framed && !letters.empty()) return "letters left on an empty row";
            return "";
        }
        if (cursor < 2 || cursor > N || flags != 1) return "a started row without its cursor";
        if (!framed) return "";
        const int n = static_cast<int>(letters.size());
        const bool full = cursor == N && n == N;
        const bool resetting = cursor == N && n == 0 && spinning > 0 && wrongup == 1 && !inputOn;
        if (resetting) return "";
        if (!full && n != cursor - 1) {
            return std::to_string(n) + " letters placed with the cursor at slot " +
                   std::to_string(cursor);
        }
        if (right != rightup) {
            return "rightup is " + std::to_string(rightup) + " with " + std::to_string(right) +
                   " right letters in the slots";
        }
        if ((wrongup == 1) != (right < n)) return "wrongup disagrees with the letters";
        if (full && inputOn) return "a full row with input open";
        return "";
    }

    static std::string checkCounter(const Json& state, const std::vector<Json>& members) {
        const std::string balance = level::numberText(state["money"]["money"].get<double>());
        for (const auto& o : members) {
            if (o.value("name", "") == "CoinText" && o.value("text", "") != balance) {
                return "the counter shows " + o.value("text", "") + " with a balance of " + balance;
            }
        }
        return "";
    }
};

// The next random command of a session.
class Commands {
  public:
    Commands(unsigned seed, const std::vector<Level>& levels) : rng_(seed), levels_(levels) {}

    // `waited` is set to the clock step the command takes, 0 for one that takes none.
    // Mostly what a player who knows the answers would do with what `sight` shows, and now and
    // then anything at all.
    std::string next(const Checker::Sight& sight, double& waited) {
        waited = 0;
        if (!sight.closeButton.empty() && pick(0, 3) == 0) return "press " + sight.closeButton;
        if (sight.onMenu && pick(0, 2) == 0) return "press PlayB";
        const int roll = pick(0, 99);
        if (roll < 1) return "goto " + (pick(0, 9) == 0 ? "menu2" : any(levels_).scene);
        if (roll < 38) {
            const int t = sight.rightTile && pick(0, 9) > 0 ? sight.rightTile : pick(1, 14);
            return "press tile" + std::to_string(t);
        }
        if (roll < 58) {
            static const std::vector<std::string> names = {
                "EraseB", "EraseB", "HintB",   "RevealB",  "xB3",   "BackText", "Vid",
                "VidB",   "xB2",    "CoinS",   "Purchase", "xB",    "tweetB",   "IG",
                "PlayB",  "PlayB",  "letter1", "letter2",  "Badge", "Quest"};
            return (pick(0, 15) == 0 ? (pick(0, 1) ? "down " : "up ") : "press ") + any(names);
        }
        if (roll < 61) {
            static const std::vector<std::string> ads = {"adEnd ok", "adEnd error", "adEnd none",
                                                         "adStart ok", "adClosed error"};
            return "ad " + any(ads);
        }
        if (roll < 63) {
            static const std::vector<std::string> answers = {"purchased", "cancelled", "failed",
                                                             "restored"};
            return "iap " + any(answers);
        }
        if (roll < 65) return pick(0, 1) ? "share sent" : "share cancelled";
        if (roll < 68) return "alert OK";
        if (roll < 70) {
            static const std::vector<std::string> sets = {
                "set money 0",      "set money 98", "set money 99", "set money 150",
                "set money 100000", "set hint 0",   "set hint 2",   "set over1 1",
                "set over1 0",      "set lvlc 1",   "set lvlc 150"};
            return any(sets);
        }
        if (roll < 71) return pick(0, 1) ? "system applicationSuspend" : "system applicationResume";
        if (roll < 72) {
            return "tap " + std::to_string(uniform(-20, 380)) + " " +
                   std::to_string(uniform(-40, 610));
        }
        // A clock step as a window's frames give it, or any other.
        switch (pick(0, 5)) {
            case 0:
                waited = 16.666666666666668;
                break;
            case 1:
                waited = kFrameMs * pick(1, 40);
                break;
            case 2:
                waited = uniform(0, 2500);
                break;
            case 3:
                waited = uniform(0, 30);
                break;
            case 4:
                waited = static_cast<double>(pick(0, 25) * 100);
                break;
            default:
                waited = 0;
        }
        char text[64];
        std::snprintf(text, sizeof text, "wait %.17g", waited);
        return text;
    }

  private:
    std::mt19937 rng_;
    const std::vector<Level>& levels_;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    template <typename T>
    const T& any(const std::vector<T>& from) {
        return from[static_cast<size_t>(pick(0, static_cast<int>(from.size()) - 1))];
    }
};

// The guard: the command under way, for a child stopped by its alarm.
char gCommand[160];
int gReport = -1;

void onAlarm(int) {
    const char head[] = "this command did not return within the guard's time: ";
    [[maybe_unused]] ssize_t a = write(gReport, head, sizeof head - 1);
    [[maybe_unused]] ssize_t b = write(gReport, gCommand, std::strlen(gCommand));
    _exit(3);
}

// Runs one seeded session; returns what went wrong, or nothing.
std::string runSession(unsigned seed, const std::vector<Level>& levels, size_t bound,
                       const std::string& documents) {
    // Each seed on another device: a phone, a tall screen whose visible area reaches past the
    // content area, and a pad on Android (no coin store, no share button).
    HarnessOptions o;
    const struct {
        const char *model, *platform;
        int width, height;
    } devices[] = {{"iPhone", "iOS", 640, 960},
                   {"Desktop", "Linux", 640, 1280},
                   {"iPad", "Android", 768, 1024}};
    const auto& device = devices[seed % 3];
    o.model = device.model;
    o.platform = device.platform;
    o.pixelWidth = device.width;
    o.pixelHeight = device.height;
    o.seed = seed;
    o.documentsDir = documents;
    Harness h(o);
    Checker checker(h, levels, bound);
    Commands commands(seed, levels);
    std::string why = checker.check(false);
    std::vector<std::string> recent;  // the commands that led up to a failure
    for (int i = 1; i <= kCommands && why.empty(); ++i) {
        double waited = 0;
        const std::string line = commands.next(checker.sight(), waited);
        recent.push_back(line);
        if (recent.size() > 12) recent.erase(recent.begin());
        std::snprintf(gCommand, sizeof gCommand, "#%d of seed %u: %s", i, seed, line.c_str());
        alarm(kGuardSeconds);
        h.driver().run(line);
        alarm(0);
        why = checker.check(waited >= kFrameMs);
        if (!why.empty()) why = std::string(gCommand) + ": " + why;
    }
    if (!why.empty()) {
        why += "\n  after:";
        for (const auto& l : recent) why += "\n    " + l;
    }
    return why;
}

// A session running in a child process, and the pipe its report comes back on.
// The documents folder is the parent's, so it goes even when the child is stopped.
struct Child {
    unsigned seed;
    std::string documents;
    pid_t pid = -1;
    int report = -1;
};

Child start(unsigned seed, const std::vector<Level>& levels, size_t bound) {
    Child c{seed, testing_support::makeTempDir("session")};
    int fds[2];
    if (pipe(fds) != 0) return c;
    std::fflush(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        close(fds[0]);
        gReport = fds[1];
        signal(SIGALRM, onAlarm);
        const std::string why = runSession(seed, levels, bound, c.documents);
        [[maybe_unused]] ssize_t n = write(fds[1], why.data(), why.size());
        _exit(why.empty() ? 0 : 1);
    }
    close(fds[1]);
    c.report = fds[0];
    return c;
}

// What the child's session saw go wrong, or nothing.
std::string finish(const Child& c) {
    std::error_code ec;
    if (c.pid < 0) {
        std::filesystem::remove_all(c.documents, ec);
        return "cannot start the session of seed " + std::to_string(c.seed);
    }
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(c.report, buf, sizeof buf)) > 0;) report.append(buf, n);
    close(c.report);
    int status = 0;
    waitpid(c.pid, &status, 0);
    std::filesystem::remove_all(c.documents, ec);
    if (WIFSIGNALED(status)) {
        return "the session of seed " + std::to_string(c.seed) + " died of signal " +
               std::to_string(WTERMSIG(status)) + (report.empty() ? "" : ": " + report);
    }
    if (WEXITSTATUS(status) != 0 && report.empty()) return "the session ended with a failure";
    return report;
}

TEST(RandomSession, EverySeedKeepsTheRowTheCounterTheFilesAndTheStageInAgreement) {
    const auto levels = levelsOnFile();
    ASSERT_FALSE(levels.empty());
    const size_t bound = busiestScreen(levels);
    std::vector<Child> sessions;  // side by side
    for (unsigned seed : {1u, 2u, 3u}) sessions.push_back(start(seed, levels, bound));
    for (const auto& c : sessions) {
        const std::string why = finish(c);
        EXPECT_TRUE(why.empty()) << "seed " << c.seed << ": " << why;
    }
}

}  // namespace
