#pragma once
// Where the game tells a person about a problem that stops nothing (a missing image, a file it
// could not write, a setting it ignored). Every such line goes through logLine, so a test can
// capture them and the window build can send them wherever it likes; by default they go to
// stderr as "galdren-quiz: MESSAGE".

#include <functional>
#include <string>
#include <vector>

namespace engine {

using LogSink = std::function<void(const std::string& message)>;

void logLine(const std::string& message);

// Installs a sink and returns the one it replaces; an empty sink restores stderr. A sink runs
// under the log's lock, one line at a time, and must not log itself.
LogSink setLogSink(LogSink sink);

// Writes one line as the default sink does ("galdren-quiz: MESSAGE") to a file descriptor, in
// one write.
void writeLogLine(int fd, const std::string& message);

// Captures every line logged during its lifetime, for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const;
    std::string text() const;  // every line, each ended by a newline
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace engine
