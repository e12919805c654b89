/*
 * Gives the drawing code its fixed set of named colours, each built at compile time from a hex
 * value.
 */
#pragma once
// The game's warm parchment-and-ember palette, named by role so every image draws from one set.

#include "color.hpp"

namespace assets::palette {

// rgb divides each byte by 255, so 0xfaf2e0 becomes about 0.98, 0.95, 0.88.
inline constexpr Color kParchmentLight = rgb(0xfaf2e0);
inline constexpr Color kParchment = rgb(0xf3e4c4);
inline constexpr Color kParchmentDeep = rgb(0xe6cc9c);
inline constexpr Color kInk = rgb(0x5a3b24);
inline constexpr Color kWood = rgb(0xd6a066);
inline constexpr Color kWoodDark = rgb(0x8a5a36);
inline constexpr Color kEmber = rgb(0xde6f33);
inline constexpr Color kGold = rgb(0xf4c04e);
inline constexpr Color kGoldLight = rgb(0xffe28a);
inline constexpr Color kGoldDark = rgb(0xb57d1f);
inline constexpr Color kRed = rgb(0xd64f45);
inline constexpr Color kBlue = rgb(0x4c86c6);
inline constexpr Color kGreen = rgb(0x4f9a58);
inline constexpr Color kTeal = rgb(0x3d8c7c);
inline constexpr Color kCream = rgb(0xfff8ec);
// The one translucent entry here: its alpha is 0.28, while the others take rgb's default of 1.
inline constexpr Color kShadow = rgb(0x2a1a0e, 0.28f);

}  // namespace assets::palette
