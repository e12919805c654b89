// The desktop's random numbers: repeatable for a seed, within the range asked.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <set>

#include "platform/sdl/seeded_random.hpp"

namespace {

TEST(SeededRandom, RepeatsForASeedAndKeepsToTheRangeBothEndsIncluded) {
    sdlfront::SeededRandom a(7), b(7);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        int v = a.between(1, 5);
        EXPECT_EQ(v, b.between(1, 5));
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    int swapped = a.between(9, 3);
    EXPECT_GE(swapped, 3);
    EXPECT_LE(swapped, 9);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
