// The window's memory functions for SDL: pixel blocks are mapped and given back whole, and
// everything else behaves as malloc does.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/sdl/pixel_memory.hpp"

namespace {

constexpr size_t kMiB = 1u << 20;

bool holds(const void* p, size_t n, std::uint8_t value) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != value) return false;
    }
    return true;
}

TEST(PixelMemory, BlocksKeepTheirBytesAcrossEveryChangeAndAreGivenBackWhole) {
    sdlfront::usePixelMemoryForSdl();
    const size_t before = sdlfront::pixelMemoryHeld();

    // Grown and shrunk across the size where pixel blocks begin, in both directions.
    auto* p = static_cast<std::uint8_t*>(SDL_malloc(1000));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5a, 1000);
    p = static_cast<std::uint8_t*>(SDL_realloc(p, 3 * kMiB));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(holds(p, 1000, 0x5a));
    std::memset(p, 0x21, 3 * kMiB);
    auto* big = static_cast<std::uint8_t*>(SDL_malloc(5 * kMiB));
    ASSERT_NE(big, nullptr);
    EXPECT_GE(sdlfront::pixelMemoryHeld(), before + 5 * kMiB);
    std::memset(big, 0x33, 5 * kMiB);
    big = static_cast<std::uint8_t*>(SDL_realloc(big, 7 * kMiB));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(holds(big, 5 * kMiB, 0x33));
    big = static_cast<std::uint8_t*>(SDL_realloc(big, 64));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(holds(big, 64, 0x33));
    SDL_free(big);
    SDL_free(p);

    // A large calloc is zero; a free of null does nothing.
    auto* zeroed = static_cast<std::uint8_t*>(SDL_calloc(4 * kMiB, 1));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(holds(zeroed, 4 * kMiB, 0));
    SDL_free(zeroed);
    SDL_free(nullptr);

    // A window-sized surface lives in a pixel block and gives it back.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 1920, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(sdlfront::pixelMemoryHeld(), before + 1280u * 1920u * 4u);
    EXPECT_TRUE(holds(s->pixels, static_cast<size_t>(s->pitch) * s->h, 0));
    SDL_FreeSurface(s);

    EXPECT_EQ(sdlfront::pixelMemoryHeld(), before);
}

}  // namespace
