/*
 * Passes one purchase request to the store and hands the caller the first answer only, with any
 * word outside kPurchaseOutcomes turned into "failed".
 */
#include "app/iap.hpp"

#include <memory>

namespace app {

bool isPurchaseOutcome(std::string_view outcome) {
    for (const auto known : kPurchaseOutcomes) {
        if (outcome == known) return true;
    }
    return false;
}

std::string normalisePurchaseOutcome(const std::string& outcome) {
    return isPurchaseOutcome(outcome) ? outcome : "failed";
}

void Iap::buyItem1(std::function<void(const std::string&)> callback) {
    if (!store_) {
        if (callback) callback("failed");
        return;
    }
    // Held by pointer so that copies of the lambda share one flag, which its const call operator
    // can still set.
    auto answered = std::make_shared<bool>(false);
    store_->buy([callback = std::move(callback), answered](const std::string& outcome) {
        if (*answered) return;  // a store that answers twice still pays once
        *answered = true;
        if (callback) callback(normalisePurchaseOutcome(outcome));
    });
}

}  // namespace app
