#include "engine/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace engine {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void writeLogLine(int fd, const std::string& message) {
    // One write per line, so lines from two threads never interleave.
    const std::string line = "galdren-quiz: " + message + "\n";
    for (size_t done = 0; done < line.size();) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void logLine(const std::string& message) {
    // Written under the lock, by the sink too: once setLogSink has returned, no line is still on
    // its way to the old place (a descriptor its owner then closes, a capture that ends).
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (!currentSink()) return writeLogLine(STDERR_FILENO, message);
    currentSink()(message);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& m) { lines_.push_back(m); });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

bool LogCapture::contains(const std::string& part) const {
    for (const auto& l : lines_) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string LogCapture::text() const {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    return all;
}

}  // namespace engine
