#pragma once
// The coin store: one coin pack of 10,000 coins, bought through the purchase module. A tap on
// the purchase image starts the purchase a second later; "restored" starts it again a second
// after, until the store answers "purchased", "cancelled" or "failed". One purchase at a time:
// taps while one is under way buy nothing, and a leftover wait or answer buys nothing either.
// The exchange belongs to the level, not to one screen: a purchase that completes after the
// screen was left still pays.

#include "level/level_scene.hpp"

namespace level {

// The touch handler of the coin-store icon: opens the store.
void MoreC(LevelScene& s);

}  // namespace level
