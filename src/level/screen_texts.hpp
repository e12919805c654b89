#pragma once
// The texts every level screen shares. Words[i] and Comment[i] count from 1, as the game's own
// tables do; entry 0 is unused.

#include <array>
#include <string_view>

namespace level {

inline constexpr std::string_view KeepFont = "KeepCalm-Medium";

inline constexpr std::array<std::string_view, 6> Words = {
    "",
    "Watch a video and earn\n10 coins.",
    "Please check your connection.",  // kept with the others; no screen shows it
    "Do you want to buy 10,000\ncoins for $0.99?",
    "Do you want to reveal a\nletter for 99 coins?",
    "Oh No! You don't have\nenough coins! :(",
};

inline constexpr std::array<std::string_view, 6> Comment = {
    "", "Awesome!", "Good Job!", "Fantastic!", "Well Done!", "Excellent!",
};

}  // namespace level
