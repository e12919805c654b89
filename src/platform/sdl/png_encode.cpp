#include "platform/sdl/png_encode.hpp"

#include <png.h>

namespace sdlfront {

bool encodePng(const void* pixels, int pitch, int width, int height, std::string& png,
               std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "a picture without pixels";
        return false;
    }
    // libpng's simplified writer takes SDL's bytes as they are, and keeps its errors to itself.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    // The first call measures the file, the second writes it; a row is pitch bytes, which for
    // 8-bit samples is pitch of libpng's components.
    png_alloc_size_t size = 0;
    std::string out;
    bool made = png_image_write_to_memory(&image, nullptr, &size, 0, pixels, pitch, nullptr);
    if (made) {
        out.resize(size);
        made = png_image_write_to_memory(&image, out.data(), &size, 0, pixels, pitch, nullptr);
    }
    if (!made) {
        why = *image.message ? image.message : "out of memory";
        png_image_free(&image);
        return false;
    }
    out.resize(size);
    png = std::move(out);
    return true;
}

}  // namespace sdlfront
