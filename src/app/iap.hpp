#pragma once
// The purchase module: one coin pack. It passes the store's answer on as exactly one of
// "purchased", "cancelled", "failed" or "restored" (anything else the store says is "failed"),
// once per purchase started, so one confirmation never pays twice.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/services.hpp"

namespace app {

class Iap {
  public:
    explicit Iap(engine::Purchases* store) : store_(store) {}
    void buyItem1(std::function<void(const std::string&)> callback);

  private:
    engine::Purchases* store_;
};

// Every answer a store gives, in the order the game tells them.
inline constexpr std::array<std::string_view, 4> kPurchaseOutcomes = {"purchased", "cancelled",
                                                                      "failed", "restored"};
bool isPurchaseOutcome(std::string_view outcome);
std::string normalisePurchaseOutcome(const std::string& outcome);

}  // namespace app
