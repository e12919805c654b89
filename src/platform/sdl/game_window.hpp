#pragma once
// The game in a window: one SDL window and renderer, the desktop services, and the loop that feeds
// the runtime real time, input and system events and draws every frame.
//
// The window shows the session's visible area letterboxed: resizing rescales it and leaves black
// bars, the content units stay. Touches go to the open dialog when there is one, else to the game;
// a dialog that opens under a finger cancels that finger's touch in the game. While the window is
// suspended (unfocused or minimised) the game's clock stands still.

#include <chrono>
#include <memory>

#include "app/launch_options.hpp"
#include "app/session.hpp"
#include "app/settings.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace sdlfront {

class GameWindow {
public:
    GameWindow(const app::LaunchOptions& options, const app::Settings& settings,
               std::chrono::steady_clock::time_point startedAt);
    // Returns the exit status once the window is closed or a stop signal came.
    int run(const app::SessionFactory& makeSession);

private:
    void chooseSize(int& width, int& height) const;
    const app::LaunchOptions& options_;
    const app::Settings& settings_;
    std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace sdlfront
