#include "png_writer.hpp"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {
namespace {

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor is made in here after setjmp.
// Returns why it failed, or an empty string.
std::string writeRows(FILE* file, int w, int h, bool alpha, const std::vector<std::uint8_t>& px) {
    std::string why;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, onError, onWarning);
    if (!png) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return why.empty() ? "out of memory" : why;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No row filters: these drawn images compress as well without them, and undoing a filter
    // is most of what reading a large one costs (a background at @4x reads four times faster).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // The fastest compression inflates fastest too, for files about twice as large (a few
    // hundred kilobytes in all).
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(w) * (alpha ? 4 : 3);
    for (int y = 0; y < h; ++y)
        png_write_row(png, px.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return "";
}

}  // namespace

void writePng(const std::filesystem::path& path, const Canvas& canvas) {
    const int w = canvas.pixelWidth();
    const int h = canvas.pixelHeight();
    bool alpha = false;
    for (int y = 0; y < h && !alpha; ++y) {
        for (int x = 0; x < w && !alpha; ++x) alpha = toByte(canvas.pixel(x, y).a) != 255;
    }
    // An opaque image goes without its alpha channel: a quarter less to read.
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color c = canvas.pixel(x, y);
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * w + x) * channels];
            out[0] = toByte(c.r);
            out[1] = toByte(c.g);
            out[2] = toByte(c.b);
            if (alpha) out[3] = toByte(c.a);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    std::string why = writeRows(file, w, h, alpha, pixels);
    if (std::fclose(file) != 0 && why.empty()) why = std::strerror(errno);
    if (!why.empty()) {
        std::remove(path.c_str());
        throw std::runtime_error("cannot write " + path.string() + ": " + why);
    }
}

}  // namespace assets
