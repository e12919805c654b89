#include "platform/headless/command_input.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/headless/stop_signals.hpp"

namespace headless {

namespace {
constexpr std::size_t kChunk = 64 * 1024;  // bytes one read takes at most
}

CommandInput::CommandInput(int fd, const StopSignals* stops, std::size_t longestLine)
    : fd_(fd), stops_(stops), longest_(longestLine) {}

bool CommandInput::stopped() {
    if (!stoppedBy_ && stops_) stoppedBy_ = stops_->raised();
    return stoppedBy_ != 0;
}

CommandInput::Next CommandInput::next(std::string& line) {
    line.clear();
    for (;;) {
        // Checked before every line, so that commands already waiting in the input do not hold
        // up the exit a signal asked for.
        if (stopped()) return Next::Stopped;
        while (from_ < buffer_.size()) {
            const char c = buffer_[from_];
            if (dropping_) {
                ++from_;
                dropping_ = c != '\n';
                continue;
            }
            if (c == '\n') {
                ++from_;
                return Next::Line;
            }
            if (line.size() == longest_) {
                dropping_ = true;
                return Next::Overlong;
            }
            line.push_back(c);
            ++from_;
        }
        if (fill()) continue;
        if (stopped()) return Next::Stopped;
        if (!why_.empty()) return Next::Failed;
        // The last line may lack its '\n'; it runs all the same, once.
        if (!line.empty() && !dropping_) return Next::Line;
        return Next::End;
    }
}

bool CommandInput::fill() {
    buffer_.clear();
    from_ = 0;
    if (ended_) return false;
    buffer_.resize(kChunk);
    for (;;) {
        if (stopped()) break;
        pollfd waits[2] = {{fd_, POLLIN, 0}, {stops_ ? stops_->wakeFd() : -1, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            why_ = std::strerror(errno);
            break;
        }
        if (waits[0].revents == 0) continue;  // the wake: seen at the top
        // Whatever poll says of the input (data, its end, an error), the read tells which.
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            buffer_.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) break;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        why_ = std::strerror(errno);
        break;
    }
    ended_ = true;
    buffer_.clear();
    return false;
}

}  // namespace headless
