#include "platform/sdl/png_source.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace sdlfront {

namespace {

void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Where a destination pixel's centre falls in the source, in 1/256 of a pixel, clamped to the
// source's first and last pixel.
std::int64_t sourcePosition(int d, int source, int dest) {
    std::int64_t p = ((2 * static_cast<std::int64_t>(d) + 1) * source * 256) / (2 * dest) - 128;
    return std::clamp<std::int64_t>(p, 0, (static_cast<std::int64_t>(source) - 1) * 256);
}

std::uint32_t blend(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                    std::uint32_t wx, std::uint32_t wy) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t a = (p00 >> shift) & 255, b = (p10 >> shift) & 255,
                            c = (p01 >> shift) & 255, d = (p11 >> shift) & 255;
        const std::uint32_t top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
        out |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
    }
    return out;
}

// libpng reports errors by longjmp: everything with a destructor is made before setjmp.
struct Reader {
    std::string* why;
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

bool open(Reader& r, const std::string& path) {
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) {
        *r.why = "cannot open the file";
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.why, onError, onWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.info) {
        *r.why = "out of memory";
        return false;
    }
    return true;
}

}  // namespace

bool readPngInfo(const std::string& path, PngInfo& out, std::string& why) {
    Reader r{&why};
    if (!open(r, path)) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    out.width = static_cast<int>(png_get_image_width(r.png, r.info));
    out.height = static_cast<int>(png_get_image_height(r.png, r.info));
    const int type = png_get_color_type(r.png, r.info);
    out.alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    return true;
}

bool readPngScaled(const std::string& path, int width, int height, void* pixels, int pitch,
                   bool& opaque, std::string& why) {
    Reader r{&why};
    if (!open(r, path)) return false;
    std::vector<std::uint32_t> rows[2], whole;
    std::vector<png_bytep> pointers;
    std::vector<std::int64_t> xs;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    const int sw = static_cast<int>(png_get_image_width(r.png, r.info));
    const int sh = static_cast<int>(png_get_image_height(r.png, r.info));
    // Every kind of PNG comes out as 8-bit B, G, R, A.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
    const bool interlaced = png_set_interlace_handling(r.png) > 1;
    png_read_update_info(r.png, r.info);
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) {
        why = "an image without pixels";
        return false;
    }
    // Rows come in order; an interlaced file comes whole, in passes.
    int have = -1;  // the last source row read
    if (interlaced) {
        whole.resize(static_cast<size_t>(sw) * sh);
        pointers.resize(sh);
        for (int y = 0; y < sh; ++y) pointers[y] = reinterpret_cast<png_bytep>(&whole[y * sw]);
        png_read_image(r.png, pointers.data());
        have = sh - 1;
    } else {
        rows[0].resize(sw);
        rows[1].resize(sw);
    }
    auto row = [&](int y) -> const std::uint32_t* {
        if (interlaced) return &whole[static_cast<size_t>(y) * sw];
        while (have < y) {
            ++have;
            png_read_row(r.png, reinterpret_cast<png_bytep>(rows[have & 1].data()), nullptr);
        }
        return rows[y & 1].data();
    };
    xs.resize(width);
    for (int x = 0; x < width; ++x) xs[x] = sourcePosition(x, sw, width);
    std::uint32_t alphaAll = 0xff000000u;
    for (int y = 0; y < height; ++y) {
        const std::int64_t py = sourcePosition(y, sh, height);
        const int y0 = static_cast<int>(py >> 8), y1 = std::min(y0 + 1, sh - 1);
        const std::uint32_t wy = static_cast<std::uint32_t>(py & 255);
        // Rows are read forward only; the two needed are always the last two read.
        const std::uint32_t* below = row(y1);
        const std::uint32_t* above = row(y0);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<size_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(xs[x] >> 8), x1 = std::min(x0 + 1, sw - 1);
            const std::uint32_t wx = static_cast<std::uint32_t>(xs[x] & 255);
            const std::uint32_t p = wx == 0 && wy == 0
                                        ? above[x0]
                                        : blend(above[x0], above[x1], below[x0], below[x1], wx, wy);
            out[x] = p;
            alphaAll &= p;
        }
    }
    opaque = (alphaAll & 0xff000000u) == 0xff000000u;
    return true;
}

}  // namespace sdlfront
