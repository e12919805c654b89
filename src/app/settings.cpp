/*
 * Reads the settings file over a set of defaults and merges the result into the launch options.
 * Loading goes from a bounded read to a bounded parse to a check of each key on its own, so one
 * bad value costs only its own key. Merging is a separate, later step, in which a window size or
 * sign-in already present in the options wins.
 */
#include "app/settings.hpp"

#include <cctype>
#include <nlohmann/json.hpp>

#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

namespace {

void warn(const std::string& file, const std::string& what) {
    engine::logLine("settings " + file + ": " + what);
}

// Unknown keys named one by one before the rest are only counted: a file of thousands must not
// bury the terminal.
constexpr int kUnknownKeysNamed = 5;
// A key as the warning shows it: quoted, escaped, and cut short, so a hostile key can neither
// drive the terminal nor fill it.
std::string shownKey(const std::string& key) {
    constexpr size_t kLongest = 40;
    // dump adds the quotes and escapes control characters; with the replace handler, invalid UTF-8
    // is substituted where the default handler would throw.
    auto quoted = [](const std::string& text) {
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    if (key.size() <= kLongest) return quoted(key);
    // The cut must not split a character: if a two-byte one fills bytes 39 and 40, byte 40 is a
    // continuation byte, so cut steps back to 39 and the character is dropped whole.
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    return quoted(key.substr(0, cut)) + "...";
}

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isWebAddress(const std::string& address) {
    size_t rest = 0;
    if (startsWithNoCase(address, "https://"))
        rest = 8;
    else if (startsWithNoCase(address, "http://"))
        rest = 7;
    else
        return false;
    if (address.size() == rest || address[rest] == '/') return false;  // no host
    // The bytes are taken as unsigned so that those of non-ASCII characters, 0x80 and up, do not
    // turn negative and fail the test against 0x20.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

Settings loadSettings(const std::string& file) {
    Settings s;
    // A named pipe or a device in the file's place must not hold the start.
    FileText text = readRegularFile(file);
    if (text.outcome == FileText::Outcome::Absent) return s;
    if (text.outcome != FileText::Outcome::Read) {
        warn(file, text.why + "; using the defaults");
        return s;
    }
    std::string damage;
    nlohmann::json j = parseObject(text.text, damage);
    if (j.is_discarded()) {
        warn(file, damage + "; using the defaults");
        return s;
    }
    int unknown = 0;
    // The parsed object is walked in key order, not file order, so the unknown keys named are the
    // first five in that order.
    for (const auto& [key, value] : j.items()) {
        if (key == "socialPage") {
            // The type is checked first because get would throw on a value that is not a string.
            if (value.is_string() && isWebAddress(value.get<std::string>())) {
                s.socialPage = value.get<std::string>();
            } else {
                warn(file, "socialPage must be an http or https address; keeping " + s.socialPage);
            }
        } else if (key == "signedIn" || key == "videoFails") {
            if (!value.is_boolean()) {
                warn(file, key + " must be true or false; ignored");
            } else if (key == "signedIn") {
                s.signedIn = value.get<bool>();
            } else {
                s.videoFails = value.get<bool>();
            }
        } else if (key == "pixels") {
            int w = 0, h = 0;
            if (value.is_string() && parsePixels(value.get<std::string>(), w, h)) {
                s.pixelWidth = w;
                s.pixelHeight = h;
            } else {
                warn(file, std::string("pixels must be a text ") + pixelsRule() + "; ignored");
            }
        } else if (++unknown <= kUnknownKeysNamed) {
            warn(file, "unknown key " + shownKey(key) + " ignored");
        }
    }
    // Seven unknown keys give five named lines and then "2 more unknown keys ignored".
    if (unknown > kUnknownKeysNamed) {
        const int rest = unknown - kUnknownKeysNamed;
        warn(file,
             std::to_string(rest) + " more unknown key" + (rest == 1 ? "" : "s") + " ignored");
    }
    return s;
}

void applySettings(const Settings& settings, LaunchOptions& options) {
    // Width and height are taken only as a pair; marking them as given means a second call leaves
    // them alone.
    if (!options.pixelsGiven && settings.pixelWidth && settings.pixelHeight) {
        options.pixelWidth = *settings.pixelWidth;
        options.pixelHeight = *settings.pixelHeight;
        options.pixelsGiven = true;
    }
    if (!options.signedIn && settings.signedIn) options.signedIn = settings.signedIn;
}

}  // namespace app
