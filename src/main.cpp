// The command line: the window (default), the headless driver, the level check and screenshots.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/folder_lock.hpp"
#include "app/launch_options.hpp"
#include "app/saved_file.hpp"
#include "app/scratch_folder.hpp"
#include "app/session.hpp"
#include "app/settings.hpp"
#include "engine/log.hpp"
#include "level/level_catalog.hpp"
#include "platform/headless/driver.hpp"
#include "platform/headless/event_sink.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/headless/stop_signals.hpp"
#ifdef GALDREN_HAVE_SDL
#include "platform/sdl/frontend.hpp"
#endif

namespace {

app::StartupSettings settingsFor(const app::LaunchOptions& o, const app::Settings& file,
                                 const app::FolderLock& lock) {
    app::StartupSettings s;
    s.documents = lock.folder();
    s.signedIn = o.signedIn.value_or(false);
    s.socialPage = file.socialPage;
    return s;
}

// Why the script cannot be read, or an empty text. A folder or a device opens as well, but
// holds no script: read, it would pass for an empty one, or never end.
std::string scriptFault(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return "it is not a file";
    if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return "";
}

// Loads and checks the records; prints every fault. Returns false if there was any.
bool loadLevels(const app::LaunchOptions& o, level::Catalog& out) {
    std::vector<level::RecordError> errors;
    out = level::Catalog::load(o.levelsDir, errors);
    for (const auto& e : errors) engine::logLine(e.message());
    return errors.empty();
}

int runHeadless(const app::LaunchOptions& o, const app::Settings& file, const app::FolderLock& lock,
                const level::Catalog& catalog, headless::CommandInput& commands,
                std::ostream& events, bool screenshotAtEnd) {
    // A reader that stops early must not end the run before its saves: a failed write of an
    // event only stops the events (see EventSink). Nothing here starts a program that would
    // inherit the setting.
    std::signal(SIGPIPE, SIG_IGN);
    engine::Runtime* rtp = nullptr;
    headless::EventSink sink(events, [&rtp] { return rtp ? rtp->now() : 0.0; });
    headless::HeadlessServices services(sink, o.seed);
    engine::SystemInfo info{o.platform, o.model, o.pixelWidth, o.pixelHeight};
    app::Session session(services.services(info), o, settingsFor(o, file, lock),
                         [&catalog](engine::Runtime& rt, app::AppGlobals& g) {
                             level::registerLevelScenes(rt, g, catalog);
                         });
    rtp = &session.runtime();
    auto& rt = session.runtime();
    headless::reportEvents(sink, rt, session.startup().stores());
    session.start();
    headless::Driver driver(rt, services, sink, session.startup());
#ifdef GALDREN_HAVE_SDL
    driver.screenshot = [&](const std::string& file, std::string& why) {
        return sdlfront::renderToPng(rt, o.assetDir, session.display(), file, why);
    };
#endif
    while (driver.runNext(commands)) {
    }
    // However the commands ended, the game ends as at "quit"; what cut them short is told first,
    // before what the exit has to say.
    const std::string source = screenshotAtEnd ? "the script " + o.scriptFile : "standard input";
    const int sig = commands.stoppedBy();
    const bool unread = !sig && !commands.why().empty();
    if (sig) {
        engine::logLine(std::string("stopped by ") + headless::StopSignals::name(sig) +
                        (screenshotAtEnd ? " before the end of " + source + ": no screenshot"
                                         : ": the game quits as at the end of its commands"));
    }
    if (unread) {
        engine::logLine("cannot read " + source + ": " + commands.why() +
                        (screenshotAtEnd ? "; no screenshot" : ""));
    }
    // A change the exit could not save (its line said which) fails the run, so a script can tell.
    auto status = [&session] { return session.startup().stores().lostChanges() ? 1 : 0; };
    if (!screenshotAtEnd) {
        driver.run("quit");
        return unread ? 1 : status();
    }
    // A script cut short draws nothing: its last frame is not the one it was written to show.
    if (sig || unread) {
        driver.run("quit");
        return 1;
    }
    std::string why = "this build cannot draw (it was built without the window frontend)";
    bool drawn = driver.screenshot && driver.screenshot(o.screenshotFile, why);
    driver.run("quit");
    if (!drawn) {
        engine::logLine(std::string("no screenshot: ") + why);
        return 1;
    }
    return status();
}

#ifdef GALDREN_HAVE_SDL
// The records are read and checked once the display is open (several threads share them) while
// the window is made unseen; it shows only when every record has passed. Read while the display
// opened, they slowed the opening by as much as they took.
int playInWindow(app::LaunchOptions& o, std::chrono::steady_clock::time_point startedAt) {
    level::Catalog catalog;
    app::Settings file;
    sdlfront::StartGate gate;
    std::optional<app::FolderLock> lock;
    gate.claim = [&] {
        lock.emplace(o.documentsDir);
        return lock->refusal();
    };
    gate.settle = [&] {
        file = app::loadSettings(o.settingsFile);
        app::applySettings(file, o);
    };
    gate.check = [&] {
        if (loadLevels(o, catalog)) return true;
        engine::logLine("cannot start with broken level records");
        return false;
    };
    auto makeSession = [&](engine::Services services) {
        // The window decides its own pixels (a default that fits the screen) and the phone they
        // show (app::windowPhonePixels); the display configuration follows that phone.
        app::LaunchOptions shown = o;
        shown.pixelWidth = services.info.pixelWidth;
        shown.pixelHeight = services.info.pixelHeight;
        return std::make_unique<app::Session>(std::move(services), shown,
                                              settingsFor(o, file, *lock),
                                              [&catalog](engine::Runtime& rt, app::AppGlobals& g) {
                                                  level::registerLevelScenes(rt, g, catalog);
                                              });
    };
    try {
        return sdlfront::runWindow(o, makeSession, file, startedAt, gate);
    } catch (const std::exception& e) {
        engine::logLine(e.what());
        return 1;
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    [[maybe_unused]] const auto startedAt = std::chrono::steady_clock::now();
    app::LaunchOptions o;
    try {
        o = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                  GALDREN_SOURCE_DIR, GALDREN_ASSET_DIR);
    } catch (const app::UsageError& e) {
        engine::logLine(e.what());
        std::cerr << app::usageText();
        return 2;
    }
    if (o.mode == app::Mode::Help) {
        std::cout << app::usageText();
        return 0;
    }
#ifdef GALDREN_HAVE_SDL
    if (o.mode == app::Mode::Window) return playInWindow(o, startedAt);
#endif
    level::Catalog catalog;
    bool levelsOk = loadLevels(o, catalog);
    if (o.mode == app::Mode::CheckLevels) {
        if (levelsOk) std::cout << catalog.size() << " level records checked, no fault found\n";
        return levelsOk ? 0 : 1;
    }
    if (!levelsOk) {
        engine::logLine("cannot start with broken level records");
        return 1;
    }
    if (o.mode == app::Mode::Window) {
        // Only a build without the window frontend comes here for a window.
        engine::logLine("this build has no window frontend; use --headless");
        return 1;
    }
    // The driver stays deterministic: it reads a settings file only when one is named.
    app::Settings file;
    if (o.settingsGiven) file = app::loadSettings(o.settingsFile);
    app::applySettings(file, o);
    // Closed, its number would go to the first file the game opens, to be read as commands.
    if (o.mode == app::Mode::Headless && ::fcntl(STDIN_FILENO, F_GETFL) < 0) {
        engine::logLine(std::string("cannot read standard input: ") + std::strerror(errno));
        return 1;
    }
    try {
        // From here a stop signal ends the run as "quit" does. The watch outlives the folder of
        // its own, so that a signal while that is removed cannot leave it behind.
        headless::StopSignals stops;
        app::Descriptor script;
        if (o.mode == app::Mode::Screenshot) {
            std::string why = scriptFault(o.scriptFile);
            // Not held up by a named pipe nobody writes to yet: the wait for its first line is
            // the input's, which a signal ends.
            if (why.empty())
                script.fd = ::open(o.scriptFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (why.empty() && script.fd < 0) why = std::strerror(errno);
            if (!why.empty()) {
                engine::logLine("cannot read the script " + o.scriptFile + ": " + why);
                return 1;
            }
        }
        // A script, a screenshot's among them, neither starts from nor writes over the player's
        // saves unless it names a folder: it plays in one of its own, removed at its end.
        std::optional<app::ScratchFolder> scratch;
        if (!o.documentsGiven) {
            scratch.emplace("galdren-quiz");
            o.documentsDir = scratch->path();
        }
        app::FolderLock lock(o.documentsDir);
        if (!lock.refusal().empty()) {
            engine::logLine(lock.refusal());
            return 1;
        }
        const bool fromStdin = o.mode == app::Mode::Headless;
        headless::CommandInput commands(fromStdin ? STDIN_FILENO : script.fd, &stops,
                                        headless::Driver::kLongestLine);
        if (fromStdin) return runHeadless(o, file, lock, catalog, commands, std::cout, false);
        std::ofstream quiet("/dev/null");
        return runHeadless(o, file, lock, catalog, commands, o.verbose ? std::cout : quiet, true);
    } catch (const std::exception& e) {
        engine::logLine(e.what());
        return 1;
    }
}
