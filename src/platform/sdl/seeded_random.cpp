/*
 * Draws uniform integers from a seeded generator and makes seeds from the clock.
 */
#include "platform/sdl/seeded_random.hpp"

#include <chrono>
#include <utility>

namespace sdlfront {

unsigned SeededRandom::clockSeed() {
    auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<unsigned>(t ^ (t >> 32));
}

int SeededRandom::between(int lo, int hi) {
    // The distribution needs lo <= hi: between(6, 1) draws from 1 to 6.
    if (lo > hi) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

}  // namespace sdlfront
