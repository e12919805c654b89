/*
 * Two thin entry points: one hands control to a window's loop until it ends, the other draws a
 * single frame off screen and saves it.
 */
#include "platform/sdl/frontend.hpp"

#include <cmath>
#include <stdexcept>

#include "platform/sdl/game_window.hpp"
#include "platform/sdl/software_canvas.hpp"

namespace sdlfront {

int runWindow(const app::LaunchOptions& options, const app::SessionFactory& makeSession,
              const app::Settings& settings, std::chrono::steady_clock::time_point startedAt,
              const StartGate& gate) {
    // Constructing opens nothing; run opens the display and window, and what it throws passes on
    // to the caller.
    GameWindow window(options, settings, startedAt);
    return window.run(makeSession, gate);
}

bool renderToPng(engine::Runtime& rt, const std::string& assetDir,
                 const app::DisplayConfig& display, const std::string& file, std::string& why) {
    const engine::Screen& s = display.screen;
    // The origin is a margin on both sides, so it comes off twice: width 340, originX 10 at 2
    // pixels per unit gives 640.
    int w = static_cast<int>(std::lround((s.width - 2 * s.originX) * s.pixelsPerUnit));
    int h = static_cast<int>(std::lround((s.height - 2 * s.originY) * s.pixelsPerUnit));
    try {
        SoftwareCanvas canvas(w, h, assetDir, rt.metrics());
        canvas.render(rt.stage(), rt.screen());
        return canvas.savePng(file, why);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

}  // namespace sdlfront
