#pragma once
// Opens web pages with the system's opener (xdg-open). Only http and https addresses are opened;
// the address is handed over as one argument of a direct exec, never through a shell, so nothing
// in it can become a command or an option.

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

    // Returns at once; a refused address or a missing opener is reported on stderr.
    void open(const std::string& address) override;
    // Collects openers that have finished, so none lingers as a zombie.
    void reap();

  private:
    std::string opener_;
    std::vector<pid_t> children_;
};

}  // namespace sdlfront
