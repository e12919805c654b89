#include "platform/sdl/window_shot.hpp"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "engine/log.hpp"
#include "platform/sdl/modal_layer.hpp"
#include "platform/sdl/software_canvas.hpp"

namespace sdlfront {

namespace {
volatile std::sig_atomic_t shotAsked = 0;
extern "C" void onShotSignal(int) {
    shotAsked = 1;
}
}  // namespace

WindowShot::WindowShot() {
    const char* file = std::getenv("GALDREN_WINDOW_SHOT");
    if (!file || !*file) return;
    file_ = file;
    shotAsked = 0;
    struct sigaction sa {};
    sa.sa_handler = onShotSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
}

WindowShot::~WindowShot() {
    if (!file_.empty()) std::signal(SIGUSR1, SIG_DFL);
}

void WindowShot::serve(engine::Runtime& rt, const ModalLayer& modal, const std::string& assetDir,
                       int width, int height) {
    if (file_.empty() || !shotAsked) return;
    shotAsked = 0;
    std::string why;
    try {
        SoftwareCanvas canvas(width, height, assetDir, rt.metrics());
        FrameRenderer& r = canvas.renderer();
        r.begin(Viewport::fit(rt.screen(), width, height));
        r.draw(rt.stage());
        modal.draw(r);
        r.finish();
        if (canvas.savePng(file_, why)) return;
    } catch (const std::runtime_error& e) {
        why = e.what();
    }
    engine::logLine("no window screenshot: " + why);
}

}  // namespace sdlfront
