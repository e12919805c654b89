#pragma once
// Colours as straight (not premultiplied) floats in 0..1, so drawing code can mix and fade them
// without thinking about how the canvas stores pixels.

#include <cstdint>

namespace assets {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color rgb(std::uint32_t hex, float alpha = 1) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
            alpha};
}

constexpr Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

constexpr Color withAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}
constexpr Color lighter(Color c, float t) {
    return mix(c, withAlpha(rgb(0xffffff), c.a), t);
}
constexpr Color darker(Color c, float t) {
    return mix(c, withAlpha(rgb(0x000000), c.a), t);
}

}  // namespace assets
