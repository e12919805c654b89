#pragma once
// One run of the game, whatever draws it: the display configuration, the runtime, the start-up
// and the level scenes. Frontends make one from their services and drive its clock.

#include <functional>
#include <memory>

#include "app/display_config.hpp"
#include "app/launch_options.hpp"
#include "app/startup.hpp"
#include "engine/runtime.hpp"

namespace app {

// Registers the level scenes; given by the program, so the app layer does not know the levels.
using LevelRegistrar = std::function<void(engine::Runtime&, AppGlobals&)>;

class Session {
  public:
    Session(engine::Services services, const LaunchOptions& options,
            const StartupSettings& settings, const LevelRegistrar& registerLevels);
    engine::Runtime& runtime() { return *runtime_; }
    Startup& startup() { return *startup_; }
    const DisplayConfig& display() const { return display_; }
    // Sends the start event and opens the menu.
    void start() { startup_->start(); }

  private:
    DisplayConfig display_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<Startup> startup_;
};

using SessionFactory = std::function<std::unique_ptr<Session>(engine::Services)>;

}  // namespace app
