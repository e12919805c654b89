#pragma once
// A fresh screenshot of what the window shows, on request, for the tests that compare it with
// what the X server shows. Only when GALDREN_WINDOW_SHOT=FILE is in the environment: then each
// SIGUSR1 makes the window, at its first turn at rest (nothing drawn, nothing due: no timer,
// transition or dialog's answer waiting), draw its display list and dialogs anew on a canvas of
// its own (new textures and texts, nothing shared with the window's renderer) at the window's
// pixel size, and write it as a PNG to FILE (through a temporary beside it, renamed, so a reader
// never sees half of one). A test thus waits for the frame a step ends on, however long the step's
// movements take, and the server shows that frame once the file is there. Without the variable
// SIGUSR1 is left as it was; with it, the handler it had comes back when the hook goes.

#include <signal.h>

#include <string>

#include "engine/runtime.hpp"

namespace sdlfront {

class ModalLayer;

class WindowShot {
  public:
    WindowShot();
    ~WindowShot();
    WindowShot(const WindowShot&) = delete;
    WindowShot& operator=(const WindowShot&) = delete;

    // Writes a screenshot if one was asked for since the last and the window is at rest; call
    // after a frame is drawn or found unchanged, so it shows the frame on screen. A failure is
    // logged.
    void serve(engine::Runtime& rt, const ModalLayer& modal, bool atRest,
               const std::string& assetDir, int width, int height);

  private:
    std::string file_;
    struct sigaction previous_ {};
};

}  // namespace sdlfront
