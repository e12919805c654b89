/*
 * Turns a purchase into a two-button confirmation: button 1 answers "purchased", any other number
 * "cancelled", and an empty callback is skipped.
 */
#include "platform/sdl/desktop_store.hpp"

namespace sdlfront {

void DesktopStore::buy(std::function<void(const std::string&)> onOutcome) {
    modal_.confirm("Coin pack", "10,000 coins\nThe desktop build takes no money.",
                   {"Buy", "Cancel"}, [onOutcome = std::move(onOutcome)](int button) {
                       if (onOutcome) onOutcome(button == 1 ? "purchased" : "cancelled");
                   });
}

}  // namespace sdlfront
