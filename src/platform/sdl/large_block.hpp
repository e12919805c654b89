#pragma once
// Where a block of pixel memory counts as large: a full-screen picture (a background at
// 1280 x 1920 is 13 MB, the window's surface 10 MB) is far above it, a button's face or a line
// of text far below (tens of KB). Large blocks go back to the system as soon as they are freed,
// are kept no longer than a frame draws them, and are worth more than one thread to read.

#include <cstddef>

namespace sdlfront {

constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

}  // namespace sdlfront
