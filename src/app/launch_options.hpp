#pragma once
// The command line, shared by every frontend.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

enum class Mode { Window, Headless, CheckLevels, Screenshot, Help };

struct LaunchOptions {
    Mode mode = Mode::Window;
    std::string documentsDir;     // default: $XDG_DATA_HOME/galdren-quiz
    bool documentsGiven = false;  // without it the driver plays in a fresh folder of its own
    std::string levelsDir, assetDir;
    std::string model = "Desktop";
    int pixelWidth = 640, pixelHeight = 960;
    bool pixelsGiven = false;
    std::string platform = "Linux";
    std::optional<bool> signedIn;
    unsigned seed = 1;
    bool seedGiven = false;
    bool verbose = false;
    std::string screenshotFile, scriptFile;
    std::string settingsFile;    // default: $XDG_CONFIG_HOME/galdren-quiz/settings.json
    bool settingsGiven = false;  // the driver reads a settings file only when it is named
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws UsageError for anything it does not understand.
LaunchOptions parseCommandLine(const std::vector<std::string>& args, const std::string& sourceDir,
                               const std::string& builtAssetDir);
const char* usageText();

// Window pixels written WxH (or WxH with a capital X): two whole numbers of plain digits, each
// from 16 to 16384. Anything else (signs, spaces, a third number, a value past the bounds) is
// refused. Fills w and h only on success.
bool parsePixels(const std::string& text, int& w, int& h);
// What parsePixels takes, in words, for the messages that refuse a value.
const char* pixelsRule();

std::string defaultDocumentsDir();
std::string defaultSettingsFile();

}  // namespace app
