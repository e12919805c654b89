#include "app/launch_options.hpp"

#include <cstdlib>

namespace app {

const char* usageText() {
    return "usage: galdren-quiz [options]\n"
           "  (no mode)             play in a window\n"
           "  --headless            read driver commands on standard input, write JSON events\n"
           "  --check-levels        check every level record and exit (non-zero on any fault)\n"
           "  --screenshot FILE --script FILE\n"
           "                        run a driver script, then draw the frame into a PNG\n"
           "options:\n"
           "  --documents DIR       where progress is saved\n"
           "  --data DIR            a folder holding levels/ and assets/\n"
           "  --model NAME          device model name (chooses the content area)\n"
           "  --pixels WxH          screen pixels held upright (window size)\n"
           "  --platform NAME       platform name, e.g. Android\n"
           "  --signed-in           signed in to the game network\n"
           "  --settings FILE       settings file\n"
           "  --seed N              seed of the random numbers\n"
           "  --verbose             debug log on standard error\n";
}

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}
std::string home() {
    return envOr("HOME", ".");
}
}  // namespace

std::string defaultDocumentsDir() {
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/galdren-quiz";
}

std::string defaultSettingsFile() {
    return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/galdren-quiz/settings.json";
}

LaunchOptions parseCommandLine(const std::vector<std::string>& args, const std::string& sourceDir,
                               const std::string& builtAssetDir) {
    LaunchOptions o;
    o.levelsDir = sourceDir + "/levels";
    o.assetDir = builtAssetDir;
    bool modeSet = false;
    auto setMode = [&](Mode m) {
        if (modeSet && o.mode != m)
            throw UsageError("only one of --headless, --check-levels, --screenshot");
        o.mode = m;
        modeSet = true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless")
            setMode(Mode::Headless);
        else if (a == "--check-levels")
            setMode(Mode::CheckLevels);
        else if (a == "--screenshot")
            setMode(Mode::Screenshot), o.screenshotFile = value();
        else if (a == "--script")
            o.scriptFile = value();
        else if (a == "--help" || a == "-h")
            setMode(Mode::Help);
        else if (a == "--documents")
            o.documentsDir = value();
        else if (a == "--data") {
            std::string d = value();
            o.levelsDir = d + "/levels";
            o.assetDir = d + "/assets";
        } else if (a == "--model")
            o.model = value();
        else if (a == "--platform")
            o.platform = value();
        else if (a == "--signed-in")
            o.signedIn = true;
        else if (a == "--settings")
            o.settingsFile = value(), o.settingsGiven = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--seed") {
            std::string v = value();
            char* end = nullptr;
            unsigned long n = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0') throw UsageError("--seed needs a whole number");
            o.seed = static_cast<unsigned>(n);
            o.seedGiven = true;
        } else if (a == "--pixels") {
            std::string v = value();
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 ||
                (x != 'x' && x != 'X') || w < 16 || h < 16 || w > 16384 || h > 16384) {
                throw UsageError("--pixels needs WxH, e.g. 640x960");
            }
            o.pixelWidth = w;
            o.pixelHeight = h;
            o.pixelsGiven = true;
        } else {
            throw UsageError("unknown argument \"" + a + "\"");
        }
    }
    if (o.mode == Mode::Screenshot && o.scriptFile.empty())
        throw UsageError("--screenshot needs --script FILE");
    if (o.mode != Mode::Screenshot && !o.scriptFile.empty())
        throw UsageError("--script goes with --screenshot");
    if (o.documentsDir.empty()) o.documentsDir = defaultDocumentsDir();
    if (o.settingsFile.empty()) o.settingsFile = defaultSettingsFile();
    return o;
}

}  // namespace app
