#include "level/saved_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/companion.hpp"

namespace level {

namespace {
// Beyond this a double no longer holds every whole number.
constexpr double kExactLimit = 9007199254740992.0;

bool isWhole(double v) {
    return std::isfinite(v) && std::floor(v) == v && std::abs(v) < kExactLimit;
}
}  // namespace

double savedNumber(const app::SaveTable& table, double fallback) {
    double v = app::moneyValue(table, fallback);
    return std::isfinite(v) ? v : fallback;
}

std::optional<int> savedCount(const app::SaveTable& table) {
    double v = savedNumber(table, -1);
    if (!isWhole(v) || v < 0) return std::nullopt;
    // Any count beyond every answer length behaves alike; clamp so it fits an int.
    return static_cast<int>(std::min(v, 1e6));
}

void storeNumber(const app::SaveTable& table, double value) {
    if (!table || !table->is_object()) return;
    if (isWhole(value)) {
        (*table)["money"] = static_cast<std::int64_t>(value);
    } else {
        (*table)["money"] = value;
    }
}

std::string numberText(double value) {
    if (isWhole(value)) return std::to_string(static_cast<std::int64_t>(value));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

}  // namespace level
