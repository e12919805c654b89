#pragma once
// The player's settings file: one JSON object, by default at app::defaultSettingsFile(). Every
// key is optional and command-line flags win over it:
//   "socialPage": "https://..."  the page the social icon opens (http or https only)
//   "signedIn":   true | false   signed in to the game network (--signed-in)
//   "videoFails": true | false   the stand-in rewarded video reports an error instead of playing
//   "pixels":     "640x960"      the window's size at start (--pixels)
//
// The file never stops the game: a missing file gives the defaults silently, a file that is not a
// JSON object gives the defaults with one warning, and a key whose value cannot be used keeps its
// default with a warning naming the key.

#include <optional>
#include <string>

#include "app/launch_options.hpp"
#include "app/startup.hpp"

namespace app {

struct Settings {
    std::string socialPage = StartupSettings{}.socialPage;
    std::optional<bool> signedIn;
    bool videoFails = false;
    std::optional<int> pixelWidth, pixelHeight;  // both or neither
};

Settings loadSettings(const std::string& file);

// Fills in what the command line left open: the window's pixels and the sign-in.
void applySettings(const Settings& settings, LaunchOptions& options);

// An address the game may hand to the system's opener: http or https, a host, and no spaces or
// control characters (which an opener might split or act on).
bool isWebAddress(const std::string& address);

}  // namespace app
