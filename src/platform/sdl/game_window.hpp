#pragma once
// The game in a window: one SDL window and renderer, the desktop services, and the loop that feeds
// the runtime real time, input and system events and draws every frame.
//
// The window shows the session's visible area letterboxed: resizing rescales it and leaves black
// bars, the content units stay. Touches go to the open dialog when there is one, else to the game;
// a dialog that opens under a finger takes that finger away from the game. While the window is
// suspended (unfocused or minimised) the game's clock stands still, the loop sleeps whatever was
// playing, and the game takes no input: a click into the window asks for the focus, whose coming
// resumes the game, and presses nothing.
//
// A player who may see no terminal is told in a dialog of the window, once a run, when the game's
// progress stops being saved (app::StoreRegistry::onNotSaving); a start that cannot go on (the
// folder held by another game) is told in a message box of its own, as there is no window yet.
//
// A frame is drawn only when it would show something else than the one on screen (or the window
// asks for its picture again); otherwise the loop sleeps until an event comes or the next timer
// or transition is due, and then gives the game the whole time it slept, so every timeline keeps
// to the real clock.

#include <chrono>
#include <memory>
#include <vector>

#include "app/launch_options.hpp"
#include "app/session.hpp"
#include "app/settings.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/display_watch.hpp"
#include "platform/sdl/frame_renderer.hpp"
#include "platform/sdl/frontend.hpp"
#include "platform/sdl/input_mapper.hpp"
#include "platform/sdl/lifecycle.hpp"
#include "platform/sdl/sdl_library.hpp"
#include "platform/sdl/signal_watch.hpp"
#include "platform/sdl/window_shot.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
union SDL_Event;

namespace sdlfront {

// Where a window of width x height opens: at that size, or, larger than the screen's usable area
// (as far as it is known), shrunk to it with its shape kept; and then centred on that area, so it
// lies on the screen whole. Without a usable area SDL centres it.
struct WindowPlace {
    int x, y, width, height;
    bool shrunk;
};
WindowPlace placeWindow(int width, int height, const SDL_Rect* usable);

class GameWindow {
  public:
    // The options and settings must outlive the window.
    GameWindow(const app::LaunchOptions& options, const app::Settings& settings,
               std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now());
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // open, then frames by real time until the window is closed or a stop signal comes, then close.
    // Returns the exit status: 1 when the gate stopped the start or the exit lost a change. A
    // display that stops answering, goes away or destroys the window ends the process from inside
    // with status 1, its line naming what the saves could not keep (display_watch.hpp).
    int run(const app::SessionFactory& makeSession, const StartGate& gate = {});

    // Opens the window and starts the game; false, with no window, if the gate says no. Throws
    // std::runtime_error if there can be no window.
    bool open(const app::SessionFactory& makeSession, const StartGate& gate = {});
    // One turn of the loop: the waiting SDL events, elapsedMs of game clock, then the frame drawn
    // if it changed. Returns false once the window has been closed or a stop signal has come.
    bool frame(double elapsedMs);
    // Whether the last turn drew (and presented) a frame, and how many turns did.
    bool drewLastFrame() const { return drewLast_; }
    long framesDrawn() const { return framesDrawn_; }
    // How long the loop may sleep before its next turn, in ms (0: it should not sleep).
    int idleWaitMs();
    // Sends the exit event, which saves the game. Called once, after the last frame.
    void close();

    app::Session& session() { return *session_; }
    DesktopServices& services() { return *services_; }
    SDL_Window* window() { return window_.get(); }

  private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const;
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const;
    };
    // Which side a touch in progress belongs to: it stays there until it ends.
    enum class TouchOwner { None, Game, Dialog };

    WindowPlace choosePlace() const;
    void handle(const SDL_Event& ev);
    void touch(const PointerEvent& p);
    bool draw();
    void sendExit();
    void noteFrameCpu(double ms);
    void reportFigures() const;

    const app::LaunchOptions& options_;
    const app::Settings& settings_;
    std::chrono::steady_clock::time_point startedAt_;

    std::unique_ptr<SignalWatch> signals_;
    WindowShot shot_;
    std::unique_ptr<DisplayWatch> watch_;  // only in run(): the loop people run
    std::unique_ptr<SdlLibrary> sdl_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::shared_ptr<engine::TextMetrics> metrics_;
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<FrameRenderer> painter_;

    InputMapper input_;
    Lifecycle lifecycle_;
    Viewport viewport_;
    TouchOwner owner_ = TouchOwner::None;
    double lastX_ = 0, lastY_ = 0;  // content units of the game's touch in progress
    bool quit_ = false, firstFrame_ = true, closed_ = false;
    bool focusWanted_ = false;               // a click came while the focus was elsewhere
    bool redraw_ = true, drewLast_ = false;  // redraw_: the window needs its picture again
    bool trimmed_ = false;                   // the heaps given back once after start-up
    // The saves' line that progress is not being saved, for the player: shown in a dialog of the
    // window once its turn is over.
    std::string notSaving_;
    long framesDrawn_ = 0, turns_ = 0;
    // The CPU time of the latest drawn frames, for the figures --verbose prints at the end.
    std::vector<double> frameCpuMs_;
    size_t nextSample_ = 0;
};

}  // namespace sdlfront
