#pragma once
// Holds SDL and SDL_ttf open for as long as it lives. The libraries count their users,
// so a window, a screenshot and a test may each hold one at the same time.

#include <cstdint>

namespace sdlfront {

class SdlLibrary {
  public:
    // subsystems: SDL_INIT_* flags; 0 is enough for drawing on a surface. Throws
    // std::runtime_error with SDL's reason when a part cannot start.
    explicit SdlLibrary(std::uint32_t subsystems = 0);
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

  private:
    std::uint32_t subsystems_;
};

}  // namespace sdlfront
