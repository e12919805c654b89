#include "app/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/log.hpp"

namespace app {

namespace {

// A file system that keeps no locks (some network shares) answers so; the game plays on it as it
// always did.
bool noLocksThere(int err) {
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS;
}

// Why the folder cannot be opened for its lock, worded to stand in brackets after its name.
// `made` is what making it gave.
std::string cannotOpen(const std::string& dir, int err, const std::error_code& made) {
    struct stat st;
    const bool isFolder = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (err == ENOENT && made) return "it cannot be made: " + folderFault(made.value());
    if (err == EACCES && isFolder)
        return "it may not be read: " + std::string(std::strerror(err)) +
               "; the game holds the folder it plays on by opening it, so it must be readable as "
               "well as writable";
    if (err == ENOTDIR) return "something other than a folder stands at it or on the way to it";
    return folderFault(err);
}

}  // namespace

FolderLock::FolderLock(const std::string& dir) {
    folder_.path = dir;
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    auto refuse = [&](const std::string& why) {
        refusal_ = "cannot play on the documents folder " + dir + " (" + why +
                   "); name another with --documents DIR";
    };
    // Close-on-exec: a browser the game starts must not hold the folder after the game quits.
    int fd;
    do {
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        refuse(cannotOpen(dir, errno, made));
        return;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    const int err = errno;
    if (locked == 0 || noLocksThere(err)) {
        folder_.fd = fd;
        if (locked != 0) {
            engine::logLine("the documents folder " + dir + " cannot be locked (" +
                            std::strerror(err) +
                            "); a second game started on it would not be noticed");
        }
        return;
    }
    ::close(fd);
    if (err == EWOULDBLOCK) {
        refusal_ = "another game is playing on the documents folder " + dir +
                   "; close that one first, as two games on one folder would undo each "
                   "other's progress";
        return;
    }
    refuse("it cannot be locked: " + std::string(std::strerror(err)) +
           ", and a second game started on it would not be noticed");
}

FolderLock::~FolderLock() {
    if (folder_.fd >= 0) ::close(folder_.fd);
}

}  // namespace app
