#pragma once
// The window build's entry points for the program.

#include <chrono>
#include <functional>
#include <string>

#include "app/display_config.hpp"
#include "app/launch_options.hpp"
#include "app/session.hpp"
#include "app/settings.hpp"
#include "engine/runtime.hpp"

namespace sdlfront {

// Start-up work done once the display is open (or could not be opened), before the window shows.
struct StartGate {
    // Takes what the game must have to itself (its documents folder) once the display is open,
    // before anything else starts. Returns why the game cannot start, or an empty text; the
    // window then tells that line on stderr and in a message box, for a player who started the
    // game from a launcher and sees no terminal, and the start stops.
    std::function<std::string()> claim;
    // Reads what the window opens with (the settings), on the window's thread, before the window
    // is made: the window reads its options and settings only after it.
    std::function<void()> settle;
    // Checks what must pass before the game starts, on a thread of its own while the window is
    // made unseen (without a display, before the display's fault is told). Returning false stops
    // the start before the window shows; it has then said why itself.
    std::function<bool()> check;
};

// Plays the game in a window until it is closed or the process gets SIGINT or SIGTERM, then sends
// the exit event (which saves) and returns the exit status. startedAt is when the program began,
// for the start-up time that --verbose reports. Throws std::runtime_error if there can be no
// window at all.
int runWindow(const app::LaunchOptions& options, const app::SessionFactory& makeSession,
              const app::Settings& settings = {},
              std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now(),
              const StartGate& gate = {});

// Draws the runtime's current frame into a PNG at the display's own pixel size, with the window's
// drawing code and no display. Returns false with the reason in why.
bool renderToPng(engine::Runtime& rt, const std::string& assetDir,
                 const app::DisplayConfig& display, const std::string& file, std::string& why);

}  // namespace sdlfront
