#pragma once
// The file operations behind the saved state, written for files a player (or anything else) may
// have put in the game's way: whatever stands at a path, reading it never blocks and never takes
// more than a bounded amount of memory, parsing it never builds a value deeper than the game can
// serialise, and writing it either replaces the whole file or leaves the old one untouched.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// No saved table or settings file comes near these; anything beyond is damaged.
constexpr std::size_t kLargestSavedFile = 1 << 20;  // bytes
constexpr int kDeepestSavedValue = 64;              // arrays and objects inside one another

struct FileText {
    enum class Outcome { Read, Absent, Unusable } outcome = Outcome::Absent;
    std::string text;  // with Read
    std::string why;   // with Unusable: what stands there, or why it cannot be read
};

// Reads a regular file of at most maxBytes. A folder, a named pipe, a device or a link to one is
// Unusable, and so is a file too large; a name with nothing behind it (no file, a dangling link,
// a folder on the way that is a file) is Absent.
FileText readRegularFile(const std::string& path, std::size_t maxBytes = kLargestSavedFile);

// JSON text as a value no deeper than maxDepth; a discarded value when the text is not JSON or
// nests deeper (then *tooDeep, if given, turns true).
nlohmann::json parseBounded(const std::string& text, int maxDepth = kDeepestSavedValue,
                            bool* tooDeep = nullptr);

// Writes text to path through a temporary file in the same folder (path + ".tmp"), flushed to the
// disk, renamed over path, and the folder synced, so a crash or a power cut leaves either the
// old file or the new one. Returns an empty text on success, else the reason it failed; the
// temporary file never stays behind.
std::string writeAtomically(const std::string& path, const std::string& text);

// Moves whatever stands at path to the first free name of path + ".bad", path + ".bad.1",
// path + ".bad.2", ..., never over an earlier copy. Returns the new name, or an empty text with
// the reason in why.
std::string setAside(const std::string& path, std::string& why);

// Removes the temporary file an earlier run was killed in the middle of writing, if any.
void removeStaleTemporary(const std::string& path);

}  // namespace app
