#include "app/saved_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace app {

namespace {

std::string errnoText(int err) {
    return std::strerror(err);
}

int systemOpen(const Folder& dir, const char* name, int flags, unsigned mode) {
    return ::openat(dir.fd, name, flags, static_cast<mode_t>(mode));
}

OpenFunction openFunction = systemOpen;

int openFile(const Folder& dir, const std::string& name, int flags, mode_t mode = 0) {
    return openFunction(dir, name.c_str(), flags, mode);
}

// A path as a name in the folder of the process's working directory, for the functions that take
// a path a user or the build named.
Folder workingFolder() {
    return Folder{AT_FDCWD, ""};
}

std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

// Why a file that exists could not be opened: what stands there when that is no file (a socket
// cannot be opened at all, a link may loop), else the error itself.
FileText cannotOpen(const Folder& dir, const std::string& name, int err) {
    FileText out;
    struct stat st;
    if (err == ELOOP) {
        out.outcome = FileText::Outcome::Unusable;
        out.why = "is a link that leads round in a loop";
    } else if (::fstatat(dir.fd, name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode)) {
        out.outcome = FileText::Outcome::Unusable;
        out.why = "is " + kindOf(st.st_mode) + " rather than a file";
    } else {
        out.outcome = FileText::Outcome::Unreadable;
        out.why = "cannot be read: " + errnoText(err);
    }
    return out;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Renames from to to in dir unless to exists; false with errno set otherwise.
bool renameWithoutReplacing(const Folder& dir, const std::string& from, const std::string& to) {
    if (::renameat2(dir.fd, from.c_str(), dir.fd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: check first; nothing else writes in this folder.
    struct stat st;
    if (::fstatat(dir.fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dir.fd, from.c_str(), dir.fd, to.c_str()) == 0;
}

}  // namespace

Descriptor::~Descriptor() {
    if (fd >= 0) ::close(fd);
}

std::string Folder::pathOf(const std::string& name) const {
    if (path.empty()) return name;
    return path.back() == '/' ? path + name : path + "/" + name;
}

FileText readRegularFile(const std::string& path, std::size_t maxBytes) {
    return readRegularFile(workingFolder(), path, maxBytes);
}

FileText readRegularFile(const Folder& dir, const std::string& name, std::size_t maxBytes) {
    FileText out;
    // Without O_NONBLOCK, opening a named pipe waits for a writer that never comes.
    Descriptor fd(openFile(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) {
        // Nothing can stand at a path below a file either.
        if (errno == ENOENT || errno == ENOTDIR) return out;
        return cannotOpen(dir, name, errno);
    }
    out.outcome = FileText::Outcome::Unreadable;
    struct stat st;
    if (::fstat(fd.fd, &st) != 0) {
        out.why = "cannot be read: " + errnoText(errno);
        return out;
    }
    out.outcome = FileText::Outcome::Unusable;
    if (!S_ISREG(st.st_mode)) {
        out.why = "is " + kindOf(st.st_mode) + " rather than a file";
        return out;
    }
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        out.why = tooLarge;
        return out;
    }
    // Read until the end or one byte past the limit, so a file that grew since fstat is caught.
    std::string text;
    char chunk[1 << 16];
    while (text.size() <= maxBytes) {
        ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.outcome = FileText::Outcome::Unreadable;
            out.why = "cannot be read: " + errnoText(errno);
            return out;
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    if (text.size() > maxBytes) {
        out.why = tooLarge;
        return out;
    }
    out.outcome = FileText::Outcome::Read;
    out.text = std::move(text);
    return out;
}

nlohmann::json parseBounded(const std::string& text, int maxDepth, std::string* why) {
    const nlohmann::json none(nlohmann::json::value_t::discarded);
    auto fault = [&](std::string what) {
        if (why) *why = std::move(what);
        return none;
    };
    // The parser itself keeps its nesting on the heap; only the values it builds (and whatever
    // later compares or prints them) recurse. So the deep part is never built.
    if (text.find('\0') != std::string::npos) return fault("holds a NUL byte");
    bool tooDeep = false;
    auto limit = [&tooDeep, maxDepth](int depth, nlohmann::json::parse_event_t event,
                                      nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= maxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text, limit, true);
    } catch (const nlohmann::json::out_of_range&) {
        // The one range fault of parsing: a number past a double's range (1e400).
        return fault("holds a number out of range");
    } catch (const nlohmann::json::exception&) {
        return fault(tooDeep ? "nests deeper than " + std::to_string(maxDepth)
                             : "is not a JSON object");
    }
    if (tooDeep || parsed.is_discarded())
        return fault("nests deeper than " + std::to_string(maxDepth));
    return parsed;
}

nlohmann::json parseObject(const std::string& text, std::string& why, int maxDepth) {
    nlohmann::json parsed = parseBounded(text, maxDepth, &why);
    if (parsed.is_discarded() || parsed.is_object()) return parsed;
    why = "is not a JSON object";
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

nlohmann::json parseTable(const std::string& text, std::string& why) {
    if (text.size() > kLargestReadFile) {
        why = "is larger than " + std::to_string(kLargestReadFile) + " bytes";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return parseObject(text, why);
}

void syncFolder(const Folder& dir) {
    // The rename is only through a power cut once the folder is synced. That is attempted where
    // the file system allows it, as databases do: some refuse a folder's sync, and the new file
    // stands all the same as far as this process can tell, so a refusal is no failed write.
    ::fsync(dir.fd);
}

bool folderDeleted(const Folder& dir) {
    struct stat st;
    return ::fstat(dir.fd, &st) == 0 && st.st_nlink == 0;
}

namespace {
// Writes text into the new file fd, then puts it at the name in dir: flushed, closed, renamed
// over it and the folder synced where its file system allows. On failure the temporary file is
// removed and the reason returned.
std::string finishWrite(Descriptor& fd, const Folder& dir, const std::string& tmp,
                        const std::string& name, const std::string& text) {
    std::string why;
    if (!writeAll(fd.fd, text) || ::fsync(fd.fd) != 0) why = "cannot write " + dir.pathOf(tmp);
    int err = errno;
    if (::close(fd.release()) != 0 && why.empty()) {
        why = "cannot write " + dir.pathOf(tmp);
        err = errno;
    }
    if (why.empty() && ::renameat(dir.fd, tmp.c_str(), dir.fd, name.c_str()) != 0) {
        why = "cannot replace " + dir.pathOf(name);
        err = errno;
    }
    if (!why.empty()) {
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        return why + ": " + errnoText(err);
    }
    syncFolder(dir);
    return "";
}

// Opens the name tmp in dir as a new file, never through whatever a link at that name points to.
// False with errno set when it cannot.
bool makeTemporary(Descriptor& fd, const Folder& dir, const std::string& tmp) {
    ::unlinkat(dir.fd, tmp.c_str(), 0);
    fd.fd = openFile(dir, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd.fd >= 0;
}
}  // namespace

std::string writeAtomically(const Folder& dir, const std::string& name, const std::string& text) {
    const std::string tmp = name + ".tmp";
    Descriptor fd(-1);
    if (!makeTemporary(fd, dir, tmp))
        return "cannot make " + dir.pathOf(tmp) + ": " + errnoText(errno);
    return finishWrite(fd, dir, tmp, name, text);
}

namespace {
// A named pipe's reader may come a moment after the writer, or read slowly, or never come at all:
// the write waits this long for it to open or to take more, then gives up.
constexpr auto kPipePatience = std::chrono::milliseconds(1500);

std::string writeToPipe(const std::string& path, const std::string& bytes) {
    using Clock = std::chrono::steady_clock;
    const std::string nobody = "nobody reads the named pipe " + path;
    auto until = Clock::now() + kPipePatience;
    Descriptor fd(-1);
    // Opened without waiting: a blocking open waits for a reader for good.
    while ((fd.fd = openFile(workingFolder(), path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) <
           0) {
        if (errno != ENXIO) return "cannot open " + path + ": " + errnoText(errno);
        if (Clock::now() >= until) return nobody;
        ::usleep(10000);
    }
    until = Clock::now() + kPipePatience;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            until = Clock::now() + kPipePatience;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return "cannot write " + path + ": " + errnoText(errno);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return nobody + " to its end";
        pollfd ready{fd.fd, POLLOUT, 0};
        ::poll(&ready, 1, static_cast<int>(left));
    }
    if (::close(fd.release()) != 0) return "cannot write " + path + ": " + errnoText(errno);
    return "";
}
}  // namespace

std::string writeWholeFile(const std::string& path, const std::string& bytes) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return path + " is a folder";
        if (S_ISFIFO(st.st_mode)) return writeToPipe(path, bytes);
        Descriptor fd(openFile(workingFolder(), path, O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (fd.fd < 0) return "cannot open " + path + ": " + errnoText(errno);
        if (!writeAll(fd.fd, bytes)) return "cannot write " + path + ": " + errnoText(errno);
        if (::close(fd.release()) != 0) return "cannot write " + path + ": " + errnoText(errno);
        return "";
    }
    // A link is followed, as opening it would: the file it names is the one replaced.
    std::error_code ec;
    std::string target = std::filesystem::is_symlink(path, ec)
                             ? std::filesystem::weakly_canonical(path, ec).string()
                             : path;
    if (ec || target.empty()) target = path;
    // Written through the folder it is in, as the saves are, held for as long as the write.
    const std::filesystem::path where(target);
    const std::string parent = where.parent_path().string();
    Descriptor held(openFile(workingFolder(), parent.empty() ? "." : parent,
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held.fd < 0) return "cannot write " + path + ": " + errnoText(errno);
    const Folder dir{held.fd, parent};
    const std::string name = where.filename().string();
    // Named after this process: a name the user may hold in that folder is never touched.
    const std::string tmp = name + "." + std::to_string(::getpid()) + ".tmp";
    Descriptor fd(-1);
    if (!makeTemporary(fd, dir, tmp)) return "cannot write " + path + ": " + errnoText(errno);
    return finishWrite(fd, dir, tmp, name, bytes);
}

std::string setAside(const Folder& dir, const std::string& name, std::string& why) {
    // Enough for years of damaged files; past it the file stays where it is.
    constexpr int kMostCopies = 10000;
    for (int n = 0; n < kMostCopies; ++n) {
        // Appended piece by piece: GCC's -Wrestrict takes "." + a temporary string for an
        // overlapping copy.
        std::string aside = name + ".bad";
        if (n) (aside += '.') += std::to_string(n);
        if (renameWithoutReplacing(dir, name, aside)) return dir.pathOf(aside);
        if (errno != EEXIST && errno != ENOTEMPTY) {
            why = errnoText(errno);
            return "";
        }
    }
    why = "every name for a set-aside copy is taken";
    return "";
}

std::string removeStaleTemporary(const Folder& dir, const std::string& name) {
    const std::string tmp = name + ".tmp";
    struct stat st;
    if (::fstatat(dir.fd, tmp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
    // A temporary file holds nothing of the player's: one that cannot be removed now is left for
    // a later start, never kept as a copy.
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        return "";
    }
    std::string why;
    std::string aside = setAside(dir, tmp, why);
    if (aside.empty()) return "";
    return dir.pathOf(tmp) + " is " + kindOf(st.st_mode) + " in the way of saves; set aside as " +
           aside;
}

std::string folderFault(int err) {
    if (err == ELOOP) return "it is a link that leads round in a loop";
    if (err == ENAMETOOLONG) return "the path is longer than the system takes";
    return errnoText(err);
}

OpenFunction replaceOpenFunction(OpenFunction open) {
    OpenFunction old = openFunction;
    openFunction = open ? open : systemOpen;
    return old;
}

}  // namespace app
