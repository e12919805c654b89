#pragma once
// The driver's commands as lines read from a descriptor (standard input, a script file or a named
// pipe), in bounded memory whatever the input holds, and a wait for them that a stop signal ends.

#include <cstddef>
#include <string>
#include <vector>

namespace headless {

class StopSignals;

class CommandInput {
  public:
    // Reads `fd`, which stays the caller's; a non-blocking one is waited on as well. `stops`, if
    // given, must outlive this; from its first signal on, no further line is given.
    CommandInput(int fd, const StopSignals* stops, std::size_t longestLine);

    enum class Next {
        Line,      // `line` holds the next line, without its '\n'
        Overlong,  // `line` holds the first longestLine bytes of a line past that; the rest of it
                   // is read and dropped by the next call (told at once: such a line may never end)
        End,       // the input has ended; a last line without '\n' came as a Line before
        Stopped,   // a stop signal came (stoppedBy says which); a line begun is not given
        Failed,    // the input cannot be read (why says why); a line begun is not given
    };
    Next next(std::string& line);

    int stoppedBy() const { return stoppedBy_; }
    const std::string& why() const { return why_; }

  private:
    // Waits for bytes and appends what one read gives to the buffer; false at the end of input,
    // a stop or a failure, each noted.
    bool fill();
    bool stopped();

    int fd_;
    const StopSignals* stops_;
    std::size_t longest_;
    std::vector<char> buffer_;
    std::size_t from_ = 0;   // the first byte of buffer_ not yet taken
    bool dropping_ = false;  // inside a line past the limit, up to its '\n'
    bool ended_ = false;
    int stoppedBy_ = 0;
    std::string why_;
};

}  // namespace headless
