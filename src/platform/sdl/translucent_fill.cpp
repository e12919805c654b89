#include "platform/sdl/translucent_fill.hpp"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sdlfront {

namespace {

// d * (255 - a) + c * a, divided by 255, for two channels at a time, each in its own 16 bits:
// the sum never passes 65025, so the halves cannot spill into each other.
inline std::uint32_t blendPixel(std::uint32_t d, std::uint32_t keep, std::uint32_t addLow,
                                std::uint32_t addHigh) {
    auto lanes = [](std::uint32_t x) {
        return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    };
    std::uint32_t low = lanes((d & 0x00ff00ffu) * keep + addLow);
    std::uint32_t high = lanes(((d >> 8) & 0x00ff00ffu) * keep + addHigh);
    return low | (high << 8);
}

void blendRow(std::uint32_t* row, int w, std::uint32_t c, std::uint32_t alpha) {
    const std::uint32_t keep = 255 - alpha;
    const std::uint32_t addLow = (c & 0x00ff00ffu) * alpha + 0x00800080u;
    const std::uint32_t addHigh = ((c >> 8) & 0x00ff00ffu) * alpha + 0x00800080u;
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, every channel widened to 16 bits: the same sum, the same rounding.
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep16 = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i cBytes = _mm_set1_epi32(static_cast<int>(c));
    const __m128i add16 = _mm_add_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(cBytes, zero), _mm_set1_epi16(static_cast<short>(alpha))),
        _mm_set1_epi16(0x80));
    auto divide255 = [](__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= w; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep16), add16);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep16), add16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                         _mm_packus_epi16(divide255(lo), divide255(hi)));
    }
#endif
    for (; i < w; ++i) row[i] = blendPixel(row[i], keep, addLow, addHigh);
}

}  // namespace

bool fillTranslucent(SDL_Surface* target, const SDL_Rect& area, const SDL_Rect& clip,
                     engine::Rgb colour, Uint8 alpha) {
    if (!target || target->format->BytesPerPixel != 4) return false;
    SDL_Rect bounds{0, 0, target->w, target->h}, inClip, r;
    if (!SDL_IntersectRect(&clip, &bounds, &inClip) || !SDL_IntersectRect(&area, &inClip, &r))
        return true;
    const bool lock = SDL_MUSTLOCK(target);
    if (lock && SDL_LockSurface(target) != 0) return false;
    // The colour in the surface's own byte order, so that each byte blends with its own channel.
    const Uint32 c = SDL_MapRGBA(target->format, static_cast<Uint8>(colour.r),
                                 static_cast<Uint8>(colour.g), static_cast<Uint8>(colour.b), 255);
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<size_t>(y) * target->pitch) + r.x;
        blendRow(row, r.w, c, alpha);
    }
    if (lock) SDL_UnlockSurface(target);
    return true;
}

}  // namespace sdlfront
