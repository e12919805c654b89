/*
 * Builds a run in dependency order: the display first, because the runtime takes its screen, then
 * the runtime, then the start-up that refers to it, and the levels last, once the globals are
 * filled.
 */
#include "app/session.hpp"

namespace app {

Session::Session(engine::Services services, const LaunchOptions& options,
                 const StartupSettings& settings, const LevelRegistrar& registerLevels)
    : display_(chooseDisplay(options.model, options.pixelWidth, options.pixelHeight)) {
    auto metrics = std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    runtime_ = std::make_unique<engine::Runtime>(std::move(services), display_.screen, metrics);
    startup_ = std::make_unique<Startup>(*runtime_, settings);
    if (registerLevels) registerLevels(*runtime_, startup_->globals());
}

}  // namespace app
