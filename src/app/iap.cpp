#include "app/iap.hpp"

#include <memory>

namespace app {

std::string normalisePurchaseOutcome(const std::string& outcome) {
    for (const char* known : {"purchased", "cancelled", "failed", "restored"}) {
        if (outcome == known) return outcome;
    }
    return "failed";
}

void Iap::buyItem1(std::function<void(const std::string&)> callback) {
    if (!store_) {
        if (callback) callback("failed");
        return;
    }
    auto answered = std::make_shared<bool>(false);
    store_->buy([callback = std::move(callback), answered](const std::string& outcome) {
        if (*answered) return;  // a store that answers twice still pays once
        *answered = true;
        if (callback) callback(normalisePurchaseOutcome(outcome));
    });
}

}  // namespace app
