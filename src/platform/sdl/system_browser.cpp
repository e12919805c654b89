#include "platform/sdl/system_browser.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "app/settings.hpp"
#include "engine/log.hpp"

extern char** environ;

namespace sdlfront {

SystemBrowser::~SystemBrowser() {
    reap();
}

void SystemBrowser::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

void SystemBrowser::open(const std::string& address) {
    reap();
    if (!app::isWebAddress(address)) {
        engine::logLine("not opening \"" + address + "\": only http and https addresses");
        return;
    }
    std::string program = opener_, arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        engine::logLine(std::string("cannot start ") + opener_ + " to open " + address + ": " +
                        std::strerror(err));
        return;
    }
    children_.push_back(pid);
}

}  // namespace sdlfront
