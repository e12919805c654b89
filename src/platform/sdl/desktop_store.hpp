#pragma once
// The store on the desktop: a confirmation in the window, "Buy" or "Cancel". Nothing is charged;
// "Buy" simply answers "purchased".

#include "engine/services.hpp"
#include "platform/sdl/modal_layer.hpp"

namespace sdlfront {

class DesktopStore : public engine::Purchases {
  public:
    explicit DesktopStore(ModalLayer& modal) : modal_(modal) {}
    void buy(std::function<void(const std::string&)> onOutcome) override;

  private:
    ModalLayer& modal_;
};

}  // namespace sdlfront
