#include "platform/sdl/message_box.hpp"

#include <SDL.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace sdlfront {

namespace {
constexpr auto kLookEvery = std::chrono::milliseconds(100);

void show(const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Galdren Quiz", text.c_str(), nullptr);
}

// The processes a thread of this one started: SDL's box, when that thread shows one. Not reaped
// until SDL's own wait returns, so no number here can be another process's.
void endChildrenOf(long thread) {
    std::ifstream children("/proc/self/task/" + std::to_string(thread) + "/children");
    for (long pid; children >> pid;) kill(static_cast<pid_t>(pid), SIGKILL);
}

struct Showing {
    std::mutex lock;
    std::condition_variable ended;
    long thread = 0;
    bool done = false;
};
}  // namespace

bool boxesAreSeen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    return name != "dummy" && name != "offscreen";
}

void showMessageBox(const std::string& line, const SignalWatch& stops) {
    if (!boxesAreSeen()) return;
    std::string text = line;
    for (size_t at = text.find("; "); at != std::string::npos; at = text.find("; ", at))
        text.replace(at, 2, ";\n");
    // On a thread of its own, so that this one can close the box when a stop signal comes: the
    // signal cannot reach SDL's wait for it.
    auto showing = std::make_shared<Showing>();
    std::thread box;
    try {
        box = std::thread([showing, text] {
            {
                std::lock_guard<std::mutex> hold(showing->lock);
                showing->thread = syscall(SYS_gettid);
            }
            show(text);
            // SDL keeps per-thread state (its error text) that only its own threads free at
            // their end; this one is not SDL's.
            SDL_TLSCleanup();
            std::lock_guard<std::mutex> hold(showing->lock);
            showing->done = true;
            showing->ended.notify_one();
        });
    } catch (const std::system_error&) {
        return show(text);  // no thread to spare: the box as SDL shows it
    }
    std::unique_lock<std::mutex> hold(showing->lock);
    // Until the box's thread has made its process, there is none to end yet: looked for again.
    while (!showing->ended.wait_for(hold, kLookEvery, [&] { return showing->done; })) {
        if (stops.raised() && showing->thread != 0) endChildrenOf(showing->thread);
    }
    hold.unlock();
    box.join();
}

}  // namespace sdlfront
