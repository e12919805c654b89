#include "platform/sdl/stderr_hold.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sdlfront {

namespace {
constexpr size_t kLongestKept = 64 * 1024;

// A file in memory, so a library that writes much never blocks on a full pipe.
int makeKeeper() {
    int fd = memfd_create("galdren-stderr", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    std::FILE* f = std::tmpfile();
    if (!f) return -1;
    fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
    std::fclose(f);
    return fd;
}

}  // namespace

StderrHold::StderrHold() {
    kept_ = makeKeeper();
    if (kept_ < 0) return;  // nothing to keep it in: the noise goes out as it always did
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0) {
        ::close(kept_);
        kept_ = -1;
        return;
    }
    // The game's lines go to the real standard error (or to whoever listens already), and the
    // sink is in place before descriptor 2 moves, so none of them is caught in between.
    const int real = saved_;
    previousSink_ = engine::setLogSink(nullptr);
    engine::LogSink forward = previousSink_;
    if (!forward) forward = [real](const std::string& m) { engine::writeLogLine(real, m); };
    engine::setLogSink(forward);
    std::fflush(stderr);
    while (dup2(kept_, STDERR_FILENO) < 0 && errno == EINTR) {
    }
}

StderrHold::~StderrHold() {
    release();
}

std::string StderrHold::release() {
    if (saved_ < 0) return {};
    std::fflush(stderr);
    while (dup2(saved_, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    // The sink writes to saved_: it goes back before saved_ closes, or a line logged meanwhile
    // from another thread (the records' check) would go to a closed or reused descriptor.
    engine::setLogSink(std::move(previousSink_));
    ::close(saved_);
    saved_ = -1;
    std::string text;
    char chunk[4096];
    while (text.size() < kLongestKept) {
        ssize_t n = ::pread(kept_, chunk, sizeof chunk, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(kept_);
    kept_ = -1;
    if (text.size() > kLongestKept) text.resize(kLongestKept);
    return text;
}

void showHeld(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace sdlfront
