#pragma once
// The file operations behind the saved state, written for files a player (or anything else) may
// have put in the game's way: whatever stands at a path, reading it never blocks and never takes
// more than a bounded amount of memory, parsing it never builds a value deeper than the game can
// serialise, and writing it either replaces the whole file or leaves the old one untouched.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// A folder that saved files are named in, held open by whoever handed it out (the folder's lock):
// every file of it is found through the descriptor, never through the path again, so a folder
// renamed while the game plays keeps its saves and one deleted is never written anew at its path.
struct Folder {
    int fd = -1;
    std::string path;  // the folder's name when it was opened, for messages only
    // The name of a file in it, as messages tell it.
    std::string pathOf(const std::string& name) const;
};

// A descriptor, closed however the code holding it ends unless released first.
struct Descriptor {
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
    int fd;
};

// No saved table or settings file comes near these; anything beyond is damaged.
constexpr std::size_t kLargestSavedFile = 1 << 20;  // bytes
constexpr int kDeepestSavedValue = 64;              // arrays and objects inside one another
// A table the game changes may grow past what a player may set it to (a win adds to a balance):
// the tables are read up to this size, and the game never writes one larger, so what it wrote is
// always read back.
constexpr std::size_t kLargestReadFile = 2 * kLargestSavedFile;

struct FileText {
    enum class Outcome { Read, Absent, Unusable, Unreadable } outcome = Outcome::Absent;
    std::string text;  // with Read
    std::string why;   // with Unusable and Unreadable: what stands there, or why it cannot be read
};

// Reads a regular file of at most maxBytes. A folder, a named pipe, a device, a socket or a link
// to one is Unusable, and so is a file too large or a link that loops: whatever stands there is
// no saved file. A file that exists but that this process may not open or read (no permission,
// an error of the disk) is Unreadable: it may be a good file, so it is no one's to move or
// replace. A name with nothing behind it (no file, a dangling link, a folder on the way that is
// a file) is Absent.
FileText readRegularFile(const Folder& dir, const std::string& name,
                         std::size_t maxBytes = kLargestSavedFile);
// The same for a file named by its path.
FileText readRegularFile(const std::string& path, std::size_t maxBytes = kLargestSavedFile);

// JSON text as a value no deeper than maxDepth; a discarded value when the text is not JSON,
// nests deeper, holds a number beyond the range of a double or holds a NUL byte (the parser
// would stop at it and take what comes before for the whole). `why`, if given, then says which,
// worded to follow the file's name ("nests deeper than 64").
nlohmann::json parseBounded(const std::string& text, int maxDepth = kDeepestSavedValue,
                            std::string* why = nullptr);

// JSON text that is to be an object, as parseBounded reads it; a discarded value, with `why`
// saying what the text is instead, when it is not ("is not a JSON object").
nlohmann::json parseObject(const std::string& text, std::string& why,
                           int maxDepth = kDeepestSavedValue);

// A saved table's text as its value: a JSON object of at most kLargestReadFile bytes, nested no
// deeper than kDeepestSavedValue. Anything else gives a discarded value, and `why` says what the
// text is instead, as parseObject does.
nlohmann::json parseTable(const std::string& text, std::string& why);

// Writes text to the file `name` of dir through a temporary file beside it (name + ".tmp"),
// flushed to the disk and renamed over it, so a crash leaves either the old file or the new one.
// The folder is then synced where its file system allows it (some refuse a folder's sync; the
// rename stands all the same as far as this process can tell), which keeps the new name through a
// power cut there. Returns an empty text on success, else the reason it failed; the temporary
// file never stays behind.
std::string writeAtomically(const Folder& dir, const std::string& name, const std::string& text);

// Syncs the folder's names to the disk where its file system allows it, as writeAtomically does.
void syncFolder(const Folder& dir);

// True once the folder has been deleted (its descriptor still open): nothing written in it now
// would ever be found again.
bool folderDeleted(const Folder& dir);

// Writes bytes to a file the user named, such as a screenshot. A regular file, or a name with
// nothing behind it, is written through a temporary of this process's own beside it, so a write
// that fails leaves no partial file and no earlier file harmed; a link to a file writes its
// target. Anything else (a device, a named pipe) cannot be replaced and is written straight, every
// write checked. Returns an empty text on success, else the reason it failed.
std::string writeWholeFile(const std::string& path, const std::string& bytes);

// Moves whatever stands at the name in dir to the first free name of name + ".bad",
// name + ".bad.1", name + ".bad.2", ..., never over an earlier copy. Returns the new name as
// dir.pathOf gives it, or an empty text with the reason in why.
std::string setAside(const Folder& dir, const std::string& name, std::string& why);

// Clears the way for the temporary file of the name in dir: removes the one an earlier run was
// killed in the middle of writing, or sets aside (as setAside does) a folder standing in its
// place. A temporary file that cannot be removed now holds nothing of the player's: it is left
// for a later start that can, and the save that needs its place fails and is retried. Returns a
// line for the log when it set something aside, else an empty text.
std::string removeStaleTemporary(const Folder& dir, const std::string& name);

// Why a folder could not be opened or made, worded to stand in brackets after its name: a loop of
// links and a path too long for the system are named as such, anything else by the system's text.
std::string folderFault(int err);

// How the functions above open files: openat on the folder's descriptor (a path's own for the
// functions that take one), unless a test puts in its place one that fails as a system would (a
// full disk, a file it may not read). Returns the one it replaces.
using OpenFunction = int (*)(const Folder& dir, const char* name, int flags, unsigned mode);
OpenFunction replaceOpenFunction(OpenFunction open);

}  // namespace app
