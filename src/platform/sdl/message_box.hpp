#pragma once
// A line shown to a player who may see no terminal, in a message box of its own, outside the
// game's window (there may be none yet). SDL draws the box in a process of its own and waits for
// it; a stop signal would wait as long, so here it closes the box instead.

#include <string>

#include "platform/sdl/signal_watch.hpp"

namespace sdlfront {

// Whether a box would be seen: not under SDL's drivers that show nothing, which would hand it to
// the X server anyway, if one is named, so that the tests' runs on them would wait on a box nobody
// sees. The game's own dialogs about its saves keep to this too, as those runs answer none.
bool boxesAreSeen();

// Shows the line as an error box ("; " starts a line of its own, as a box is as wide as its
// longest) and returns once the player has closed it, or once a stop signal has come; nothing
// where boxes are not seen.
void showMessageBox(const std::string& line, const SignalWatch& stops);

}  // namespace sdlfront
