#pragma once
// Reads a PNG file into 32-bit pixels (SDL's ARGB8888 byte order: B, G, R, A) at any size, a
// band of source rows at a time: an image made smaller or larger as it is read never needs its
// whole decoded file in memory, only two bands of at most 128 rows. While one band is read, the
// one before is blended by the other threads of the read (for a large picture, as a full-screen
// background is; a small one is read and blended on the calling thread alone). The stretch is
// bilinear, in integer arithmetic, each pixel worked out alone, so it gives the same pixels on
// every machine and however many threads share the work.

#include <cstdint>
#include <string>

#include "engine/usable_threads.hpp"

namespace sdlfront {

struct PngInfo {
    int width = 0, height = 0;
    bool alpha = false;  // the file has an alpha channel (or a transparent colour)
};

// Reads only the header. Returns false with the reason in why.
bool readPngInfo(const std::string& path, PngInfo& info, std::string& why);

// A rectangle of pixels in an image.
struct ImagePart {
    int x = 0, y = 0, w = 0, h = 0;
};

// Writes the image scaled to width x height into pixels (pitch bytes a row). Sets opaque to
// whether every pixel read has alpha 255. Returns false with the reason in why. threads is how
// many threads the read may run, the calling one among them.
bool readPngScaled(const std::string& path, int width, int height, void* pixels, int pitch,
                   bool& opaque, std::string& why, unsigned threads = engine::usableThreads());

// The same for only a part of the scaled image (inside it): its top left pixel goes to pixels.
// Each pixel is the one readPngScaled would give there; opaque tells of the part only.
bool readPngPart(const std::string& path, int width, int height, const ImagePart& part,
                 void* pixels, int pitch, bool& opaque, std::string& why,
                 unsigned threads = engine::usableThreads());

}  // namespace sdlfront
