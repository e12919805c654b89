#pragma once
// The runtime's time: whole nanoseconds (ticks) in a 64-bit integer.
//
// Why integers: a moment worked out once (a timer's due time, a transition's end, frame k) has to
// compare equal to itself when the clock is brought there, and any run of steps has to add up
// exactly. Milliseconds in a double do neither: `start + duration` and `(now - start) / duration`
// round on their own, and a transition could sit at 0.9999999999999999 for good while the clock
// stood at its end. Ticks add and compare exactly, so "when is this due" and "is this done" are
// one comparison of one stored value. Milliseconds in doubles stay the currency at the edges (the
// runtime's public calls, the driver's output) and are converted once on the way in or out.
// A nanosecond is far below anything a display or a player can tell apart and matches the six
// decimals the driver prints; 64 bits hold centuries of them.

#include <cstdint>

namespace engine {

using Ticks = std::int64_t;

inline constexpr Ticks kTicksPerMs = 1'000'000;
// The clock stops here (about 146 years) and nothing is due later, so no sum of ticks overflows.
inline constexpr Ticks kEndOfTime = INT64_MAX / 2;

// A span in milliseconds, rounded to the nearest tick: negative and NaN count as 0, anything
// past the end of time as the end of time.
Ticks ticksFromMs(double ms);
double msFromTicks(Ticks t);
// `at + span` for a moment and a span of 0 or more, never past the end of time.
Ticks later(Ticks at, Ticks span);
// Frame k's moment, k * 1000/60 ms to the nearest tick, worked out from k alone so frames never
// drift however the clock is advanced.
Ticks frameTime(std::int64_t k);

}  // namespace engine
