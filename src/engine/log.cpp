#include "engine/log.hpp"

#include <cstdio>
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

void logLine(const std::string& message) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(message);
        return;
    }
    // One write per line, so lines from two threads never interleave.
    std::string line = "galdren-quiz: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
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
