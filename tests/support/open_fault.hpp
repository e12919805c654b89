#pragma once
// Making the saved-file layer's opens fail as a system would, for faults a test cannot make for
// real (a full disk, a file root may read).

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/saved_file.hpp"

namespace testing_support {

// While it lives, every open of one path (a folder's file as the folder names it) fails with `err`
// (0: opens as the system would), as a full disk or a file the player may not read makes it fail;
// it counts the opens tried.
class OpenFault {
  public:
    OpenFault(const std::filesystem::path& path, int err) {
        path_ = path.string();
        err_ = err;
        tries_ = 0;
        previous_ = app::replaceOpenFunction(&open);
    }
    ~OpenFault() { app::replaceOpenFunction(previous_); }
    OpenFault(const OpenFault&) = delete;
    OpenFault& operator=(const OpenFault&) = delete;
    void failWith(int err) { err_ = err; }
    int tries() const { return tries_; }

  private:
    static int open(const app::Folder& dir, const char* name, int flags, unsigned mode) {
        if (dir.pathOf(name) == path_) {
            ++tries_;
            if (err_) {
                errno = err_;
                return -1;
            }
        }
        return previous_(dir, name, flags, mode);
    }
    static inline std::string path_;
    static inline int err_ = 0;
    static inline int tries_ = 0;
    static inline app::OpenFunction previous_ = nullptr;
};

}  // namespace testing_support
