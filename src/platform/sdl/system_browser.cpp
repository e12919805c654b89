/*
 * Runs the opener as a child process, remembered in child_ from a successful start until waitpid
 * reports its end. open() collects a finished opener first, so that one which has just ended does
 * not cost the player a click. The destructor makes one last collection without waiting, so an
 * opener still at work outlives the object.
 */
#include "platform/sdl/system_browser.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "app/settings.hpp"
#include "engine/log.hpp"

extern char** environ;

namespace sdlfront {

SystemBrowser::~SystemBrowser() {
    reap();
}

void SystemBrowser::reap() {
    if (!child_) return;
    const Child& c = *child_;
    int status = 0;
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    // Still running, or the call was interrupted: the child is kept for the next turn. Other
    // errors go on to the reset, since a child kept for good would block every later click.
    if (r == 0 || (r < 0 && errno == EINTR)) return;
    if (r == c.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        engine::logLine(opener_ + " could not open " + c.address + " (exit status " +
                        std::to_string(WEXITSTATUS(status)) + ")");
    } else if (r == c.pid && WIFSIGNALED(status)) {
        engine::logLine(opener_ + " was stopped by signal " + std::to_string(WTERMSIG(status)) +
                        " while opening " + c.address);
    }
    child_.reset();
}

void SystemBrowser::open(const std::string& address) {
    reap();
    if (!app::isWebAddress(address)) {
        engine::logLine("not opening \"" + address + "\": only http and https addresses");
        return;
    }
    if (child_) {
        if (!child_->busyTold) {
            child_->busyTold = true;
            engine::logLine(opener_ + " is still opening " + child_->address +
                            "; clicks on the link meanwhile are ignored");
        }
        return;
    }
    // argv takes writable strings, hence the copies.
    std::string program = opener_, arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    // posix_spawnp returns its error number, and child_ stays empty, so the next click tries
    // again.
    if (err != 0) {
        engine::logLine(std::string("cannot start ") + opener_ + " to open " + address + ": " +
                        std::strerror(err));
        return;
    }
    child_ = Child{pid, address};
}

}  // namespace sdlfront
