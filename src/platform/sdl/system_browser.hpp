#pragma once
// Opens web pages with the system's opener (xdg-open). Only http and https addresses are opened;
// the address is handed over as one argument of a direct exec, never through a shell, so nothing
// in it can become a command or an option. The opener's own output goes nowhere (it is noise to a
// player); when it cannot start or ends with a failure, one line is logged.
//
// One opener runs at a time: a click while the page is still being opened is the same page asked
// for again, and a hundred quick clicks must not start a hundred browsers. Such a click is dropped,
// and the log says so once for each opener.

#include <sys/types.h>

#include <optional>
#include <string>

#include "engine/services.hpp"

namespace sdlfront {

class SystemBrowser : public engine::Browser {
  public:
    explicit SystemBrowser(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    ~SystemBrowser() override;
    SystemBrowser(const SystemBrowser&) = delete;
    SystemBrowser& operator=(const SystemBrowser&) = delete;

    // Returns at once; a refused address, a missing opener or a click while one still runs is
    // logged.
    void open(const std::string& address) override;
    // Collects the opener once it has finished, so none lingers as a zombie, and logs a failure.
    // Never waits: called on every turn of the window's loop.
    void reap();
    // Openers started and not yet collected: 0 or 1.
    size_t running() const { return child_ ? 1 : 0; }

  private:
    struct Child {
        pid_t pid;
        std::string address;
        bool busyTold = false;  // a click dropped while it ran was logged
    };
    std::string opener_;
    std::optional<Child> child_;
};

}  // namespace sdlfront
