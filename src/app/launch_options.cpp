/*
 * Turns the command line into a LaunchOptions and supplies the usage text and the default paths.
 * parseCommandLine reads the arguments once, left to right, filling the options as it goes; then
 * it checks the combinations that need the whole line and fills in the folder and settings file
 * nobody named. The small parsers return false and leave their outputs untouched on bad text, and
 * parseCommandLine turns that into a UsageError.
 */
#include "app/launch_options.hpp"

#include <cstdlib>
#include <limits>

namespace app {

// Each option's one description, a line each and at most 100 columns wide, to be read at a
// glance; README.md and docs/driver.md say the same in more words.
const char* usageText() {
    return "usage: galdren-quiz [options]\n"
           "  (no mode)          play in a window\n"
           "  --headless         the driver: commands on stdin, a JSON event a line on stdout "
           "(docs/driver.md)\n"
           "  --check-levels     check every level record and exit, non-zero on any fault\n"
           "  --screenshot FILE  run the --script, then draw its last frame into FILE, a PNG\n"
           "  --script FILE      the driver script --screenshot runs\n"
           "  --help, -h         this text\n"
           "options:\n"
           "  --documents DIR    the saves' folder (default: $XDG_DATA_HOME/galdren-quiz; "
           "driver: a fresh one)\n"
           "  --data DIR         a folder holding levels/ and assets/\n"
           "  --model NAME       the device model's name; with the pixels it chooses the content "
           "area\n"
           "  --pixels WxH       the window's size at start, shrunk to fit the screen; the "
           "driver's phone pixels\n"
           "  --platform NAME    the platform's name, e.g. Android\n"
           "  --signed-in        signed in to the (local) leaderboard\n"
           "  --settings FILE    the settings file (the driver reads one only when named)\n"
           "  --seed N           the random seed (default: from the clock in the window, 1 in "
           "the driver)\n"
           "  --verbose          print the window's first-frame time and exit figures, or "
           "--screenshot's events\n";
}

namespace {
// A side of at most 16384 pixels, from plain digits only (no sign, space or overflow).
bool parseSide(const std::string& digits, int& out) {
    constexpr int kSmallest = 16, kLargest = 16384;
    // Five digits are enough for 16384 and keep v at 99999 or less, so the sum cannot overflow.
    // Leading zeros count towards the length: "00640" passes, "000640" does not.
    if (digits.empty() || digits.size() > 5) return false;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < kSmallest || v > kLargest) return false;
    out = v;
    return true;
}

// A seed of plain digits that fits the generators' 32 bits: a sign, a space or a larger number
// would silently stand for another seed.
bool parseSeed(const std::string& digits, unsigned& out) {
    // Ten digits reach at most 9999999999, which the wider v holds exactly, so the range check
    // below sees the true number: 4294967296 is refused there instead of wrapping to 0.
    if (digits.empty() || digits.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > std::numeric_limits<unsigned>::max()) return false;
    out = static_cast<unsigned>(v);
    return true;
}

// A variable set to nothing counts as unset; otherwise an empty XDG_DATA_HOME would put the saves
// in "/galdren-quiz", at the root.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}
std::string home() {
    // Without HOME the default paths become relative to the working directory, e.g.
    // "./.local/share/galdren-quiz".
    return envOr("HOME", ".");
}
}  // namespace

std::string defaultDocumentsDir() {
    return envOr("XDG_DATA_HOME", home() + "/.local/share") + "/galdren-quiz";
}

std::string defaultSettingsFile() {
    return envOr("XDG_CONFIG_HOME", home() + "/.config") + "/galdren-quiz/settings.json";
}

// The range is written out by hand, so it must change together with kSmallest and kLargest in
// parseSide.
const char* pixelsRule() {
    return "WxH, two whole numbers from 16 to 16384, e.g. 640x960";
}

// Splits at the first x: "640x960" gives 640 and 960, while "640x960x2" leaves "960x2" for the
// second side, which fails on its x. Both sides go into locals first, so one good side never
// changes w or h alone.
bool parsePixels(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int pw = 0, ph = 0;
    if (!parseSide(text.substr(0, x), pw) || !parseSide(text.substr(x + 1), ph)) return false;
    w = pw;
    h = ph;
    return true;
}

LaunchOptions parseCommandLine(const std::vector<std::string>& args, const std::string& sourceDir,
                               const std::string& builtAssetDir) {
    LaunchOptions o;
    o.levelsDir = sourceDir + "/levels";
    o.assetDir = builtAssetDir;
    bool modeSet = false;
    // The same mode given twice is accepted, two different ones are not. modeSet is needed because
    // o.mode alone cannot tell a default from a choice. Help is a mode here too, so it cannot be
    // joined with another.
    auto setMode = [&](Mode m) {
        if (modeSet && o.mode != m)
            throw UsageError("only one of --headless, --check-levels, --screenshot");
        o.mode = m;
        modeSet = true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, even one starting with dashes, and moves
        // i past it so the loop does not read it as an option. The reference a still names the
        // option itself.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            // An empty value would quietly fall back to the default (a folder, a file).
            if (args[i + 1].empty()) throw UsageError(a + " needs a value, not an empty one");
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
            o.documentsDir = value(), o.documentsGiven = true;
        else if (a == "--data") {
            // One folder replaces both paths set at the top: "--data /opt/quiz" gives
            // /opt/quiz/levels and /opt/quiz/assets.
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
            if (!parseSeed(value(), o.seed))
                throw UsageError("--seed needs a whole number from 0 to 4294967295");
            o.seedGiven = true;
        } else if (a == "--pixels") {
            int w = 0, h = 0;
            if (!parsePixels(value(), w, h))
                throw UsageError(std::string("--pixels needs ") + pixelsRule());
            o.pixelWidth = w;
            o.pixelHeight = h;
            o.pixelsGiven = true;
        } else {
            throw UsageError("unknown argument \"" + a + "\"");
        }
    }
    // Checked only after the loop, since --script may stand before or after --screenshot.
    if (o.mode == Mode::Screenshot && o.scriptFile.empty())
        throw UsageError("--screenshot needs --script FILE");
    if (o.mode != Mode::Screenshot && !o.scriptFile.empty())
        throw UsageError("--script goes with --screenshot");
    // value() refuses empty text, so a named path is never replaced here. The Given flags are not
    // set for a default, which lets the caller tell it from a choice.
    if (o.documentsDir.empty()) o.documentsDir = defaultDocumentsDir();
    if (o.settingsFile.empty()) o.settingsFile = defaultSettingsFile();
    return o;
}

}  // namespace app
