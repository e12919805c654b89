/*
 * The signal handler does no more than set a flag; the drawing happens later in serve(), on the
 * thread that calls it. A non-empty file_ means that the variable was set, and both serve() and
 * the destructor go by it.
 */
#include "platform/sdl/window_shot.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "engine/log.hpp"
#include "platform/sdl/modal_layer.hpp"
#include "platform/sdl/software_canvas.hpp"

namespace sdlfront {

namespace {
// The signal may land on any of the process's threads, so the flag is an atomic, not a
// sig_atomic_t (which only orders with the thread it interrupts).
std::atomic<bool> shotAsked{false};
// A lock taken in a handler could already be held by the interrupted thread, which would then
// never go on.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
extern "C" void onShotSignal(int) {
    shotAsked.store(true);
}
}  // namespace

WindowShot::WindowShot() {
    const char* file = std::getenv("GALDREN_WINDOW_SHOT");
    if (!file || !*file) return;
    file_ = file;
    // Cleared before the handler is in place, so that no request is lost.
    shotAsked = false;
    struct sigaction sa {};
    sa.sa_handler = onShotSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &previous_);
}

WindowShot::~WindowShot() {
    if (!file_.empty()) sigaction(SIGUSR1, &previous_, nullptr);
}

void WindowShot::serve(engine::Runtime& rt, const ModalLayer& modal, bool atRest,
                       const std::string& assetDir, int width, int height) {
    // The exchange comes last: a request made before the window is at rest stays set, and several
    // made by then give one picture.
    if (file_.empty() || !atRest || !shotAsked.exchange(false)) return;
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
