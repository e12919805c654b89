#pragma once
// Random numbers for the window: seeded from the clock, or from --seed for a repeatable run.

#include <random>

#include "engine/services.hpp"

namespace sdlfront {

class SeededRandom : public engine::Random {
  public:
    explicit SeededRandom(unsigned seed) : rng_(seed) {}
    static unsigned clockSeed();
    int between(int lo, int hi) override;

  private:
    std::mt19937 rng_;
};

}  // namespace sdlfront
