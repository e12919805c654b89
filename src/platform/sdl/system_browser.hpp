#pragma once
// Opens web pages with the system's opener (xdg-open). Only http and https addresses are opened;
// the address is handed over as one argument of a direct exec, never through a shell, so nothing
// in it can become a command or an option. The opener's own output goes nowhere (it is noise to a
// player); when it cannot start or ends with a failure, one line is logged.

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/services.hpp"

namespace sdlfront {

class SystemBrowser : public engine::Browser {
  public:
    explicit SystemBrowser(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    ~SystemBrowser() override;
    SystemBrowser(const SystemBrowser&) = delete;
    SystemBrowser& operator=(const SystemBrowser&) = delete;

    // Returns at once; a refused address or a missing opener is logged.
    void open(const std::string& address) override;
    // Collects openers that have finished, so none lingers as a zombie, and logs the ones that
    // failed. Never waits: called on every turn of the window's loop.
    void reap();
    // Openers started and not yet collected.
    size_t running() const { return children_.size(); }

  private:
    struct Child {
        pid_t pid;
        std::string address;
    };
    std::string opener_;
    std::vector<Child> children_;
};

}  // namespace sdlfront
