#pragma once
// Reading and writing the numbers the level screen keeps in the saved tables. A saved field may
// hold anything a file held; these never throw on it, so a damaged value is treated as the game
// would treat a fresh one rather than stopping the game.

#include <optional>
#include <string>

#include "app/json_store.hpp"

namespace level {

// The balance, the reward flag or the level reached as a number; anything that is not a number
// (nor a text holding one) counts as `fallback`.
double savedNumber(const app::SaveTable& table, double fallback = 0);

// The hint count, when it is a whole number of 0 or more; a negative, fractional or non-numeric
// count is no count at all.
std::optional<int> savedCount(const app::SaveTable& table);

// Stores a number in the table's field money, whole numbers as integers.
void storeNumber(const app::SaveTable& table, double value);

// A number as the coin counter shows it: whole numbers without a decimal point.
std::string numberText(double value);

}  // namespace level
