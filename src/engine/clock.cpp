/*
 * Converts between milliseconds and ticks, and adds ticks so that sums stop at kEndOfTime instead
 * of overflowing.
 */
#include "engine/clock.hpp"

#include <cmath>

namespace engine {

Ticks ticksFromMs(double ms) {
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(ms > 0)) return 0;
    double t = std::round(ms * static_cast<double>(kTicksPerMs));
    if (!(t < static_cast<double>(kEndOfTime))) return kEndOfTime;
    return static_cast<Ticks>(t);
}

double msFromTicks(Ticks t) {
    return static_cast<double>(t) / static_cast<double>(kTicksPerMs);
}

Ticks later(Ticks at, Ticks span) {
    if (span <= 0) return at;
    // Compares span with the room left instead of adding first, so the sum itself cannot overflow.
    return span >= kEndOfTime - at ? kEndOfTime : at + span;
}

Ticks frameTime(std::int64_t k) {
    // 1000/60 ms is 50'000'000/3 ticks; split k so the product never overflows.
    constexpr Ticks kThreeFrames = 50'000'000;
    if (k <= 0) return 0;
    if (k / 3 >= kEndOfTime / kThreeFrames) return kEndOfTime;
    // Adding 1 before dividing by 3 rounds to the nearest tick: k = 1 gives 50'000'001 / 3 =
    // 16'666'667, and k = 2 gives 33'333'333.
    return later((k / 3) * kThreeFrames, ((k % 3) * kThreeFrames + 1) / 3);
}

}  // namespace engine
