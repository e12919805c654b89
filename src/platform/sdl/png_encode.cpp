#include "platform/sdl/png_encode.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace sdlfront {

namespace {

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}
void flush(png_structp) {}

// libpng reports errors by longjmp: what has a destructor is made by the caller.
bool writeRows(png_structp png, png_infop info, const void* pixels, int pitch, int width,
               int height, std::vector<std::uint8_t>& row, std::string& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const auto* in = static_cast<const std::uint8_t*>(pixels) + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x, in += 4) {
            std::uint8_t* px = &row[4 * static_cast<size_t>(x)];
            px[0] = in[2];
            px[1] = in[1];
            px[2] = in[0];
            px[3] = in[3];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool encodePng(const void* pixels, int pitch, int width, int height, std::string& png,
               std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "a picture without pixels";
        return false;
    }
    std::string message;
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    std::vector<std::uint8_t> row(4 * static_cast<size_t>(width));
    std::string out;
    const bool made = info && writeRows(writer, info, pixels, pitch, width, height, row, out);
    if (writer) png_destroy_write_struct(&writer, info ? &info : nullptr);
    if (!made) {
        why = message.empty() ? "out of memory" : message;
        return false;
    }
    png = std::move(out);
    return true;
}

}  // namespace sdlfront
