#include "app/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/log.hpp"

namespace app {

namespace {
void sayUnguarded(const std::string& dir, int err) {
    engine::logLine("the documents folder " + dir + " cannot be locked (" + std::strerror(err) +
                    "); a second game started on it would not be noticed");
}
}  // namespace

FolderLock::FolderLock(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Close-on-exec: a browser the game starts must not hold the folder after the game quits.
    do {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // Not a folder, or one the game may not read: the stores say what that means for the
        // saves. Only a folder it cannot open for reading yet can write in goes unguarded.
        if (errno == EACCES && ::access(dir.c_str(), W_OK | X_OK) == 0) sayUnguarded(dir, EACCES);
        return;
    }
    int locked;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return;
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) {
        refusal_ = "another game is playing on the documents folder " + dir +
                   "; close that one first, as two games on one folder would undo each "
                   "other's progress";
        return;
    }
    // A file system without locks (some network shares): the game plays as it always did.
    sayUnguarded(dir, err);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace app
