#pragma once
// SDL's memory functions for the window: small blocks come from malloc as before, and a block of
// pixels (a megabyte and more, as a texture or a surface is) gets fresh pages faulted in by
// several threads at once. A full-screen texture is about ten megabytes, and on first touch
// every page costs the kernel a fault; SDL zeroes a new surface on the drawing thread, which then
// spends more on faults than on drawing. Handed over faulted, the zeroing is a plain write.
//
// Install once, before the window's SDL starts. Blocks handed out before stay malloc's and are
// freed by it.

#include <cstddef>

namespace sdlfront {

void usePixelMemoryForSdl();

// For tests: the bytes of pixel blocks now held.
size_t pixelMemoryHeld();

}  // namespace sdlfront
