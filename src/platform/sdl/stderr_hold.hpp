#pragma once
// Holds back what libraries write straight to standard error while they start: SDL's drivers and
// the sound libraries under them print their probing (a missing sound card, a missing Wayland
// socket) line by line, before the game has said a word. For as long as a hold lives, whatever
// reaches descriptor 2 is kept in memory instead; the game's own log lines still go out at once,
// so nothing it has to say is held or lost. Released, the hold gives back what it kept, for the
// caller to drop or to show after its own line.
//
// Descriptor 2 belongs to the whole process: keep a hold short, and never hold while another
// thread prints something of its own to stderr other than through the log.

#include <string>

#include "engine/log.hpp"

namespace sdlfront {

class StderrHold {
  public:
    StderrHold();
    // Releases, dropping what was kept.
    ~StderrHold();
    StderrHold(const StderrHold&) = delete;
    StderrHold& operator=(const StderrHold&) = delete;

    // Puts standard error back and returns what was written to it meanwhile (the first 64 KiB).
    // Later calls return nothing.
    std::string release();

  private:
    int saved_ = -1;  // the real standard error, while held
    int kept_ = -1;   // where descriptor 2 writes meanwhile
    engine::LogSink previousSink_;
};

// Writes text held back by a StderrHold to standard error as it was.
void showHeld(const std::string& text);

}  // namespace sdlfront
