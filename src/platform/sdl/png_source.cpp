#include "platform/sdl/png_source.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// (p * (256 - w) + q * w) / 256 for all four bytes, two at a time in 16-bit lanes: each lane's
// sum stays below 65536, so the lanes never spill into each other.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    constexpr std::uint32_t kLanes = 0x00ff00ffu, kHalf = 0x00800080u;
    const std::uint32_t keep = 256 - w;
    const std::uint32_t low = (((p & kLanes) * keep + (q & kLanes) * w + kHalf) >> 8) & kLanes;
    const std::uint32_t high =
        ((((p >> 8) & kLanes) * keep + ((q >> 8) & kLanes) * w + kHalf) >> 8) & kLanes;
    return low | (high << 8);
}

// mix() over a row: out[i] = mix(p[i], q[i], w[i]), or with one weight for all when w is null.
void mixRow(const std::uint32_t* p, const std::uint32_t* q, const std::uint32_t* w,
            std::uint32_t one, std::uint32_t* out, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each byte widened to 16 bits: the same sums, the same rounding.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128),
                  full = _mm_set1_epi16(256);
    auto weightsOf = [&](int at, bool high) {
        if (!w) return _mm_set1_epi16(static_cast<short>(one));
        const short a = static_cast<short>(w[at + (high ? 2 : 0)]),
                    b = static_cast<short>(w[at + (high ? 3 : 1)]);
        return _mm_set_epi16(b, b, b, b, a, a, a, a);
    };
    auto half4 = [&](__m128i pp, __m128i qq, __m128i ww) {
        __m128i sum =
            _mm_add_epi16(_mm_mullo_epi16(pp, _mm_sub_epi16(full, ww)), _mm_mullo_epi16(qq, ww));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i qv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        const __m128i lo =
            half4(_mm_unpacklo_epi8(pv, zero), _mm_unpacklo_epi8(qv, zero), weightsOf(i, false));
        const __m128i hi =
            half4(_mm_unpackhi_epi8(pv, zero), _mm_unpackhi_epi8(qv, zero), weightsOf(i, true));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = mix(p[i], q[i], w ? w[i] : one);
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
    std::vector<std::uint32_t> rows[2], whole, across[2];
    std::vector<png_bytep> pointers;
    std::vector<int> xs;
    std::vector<std::uint32_t> weights, left, right;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    const int sw = static_cast<int>(png_get_image_width(r.png, r.info));
    const int sh = static_cast<int>(png_get_image_height(r.png, r.info));
    const int type = png_get_color_type(r.png, r.info);
    const bool hasAlpha =
        (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
#ifdef PNG_IGNORE_ADLER32
    // The chunks' own checksums still guard the data; zlib's second one over the whole inflated
    // image costs a sixth of the read.
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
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
    // Separable: each source row is stretched across once, then two such rows are mixed down.
    xs.resize(width);
    weights.resize(width);
    for (int x = 0; x < width; ++x) {
        const std::int64_t p = sourcePosition(x, sw, width);
        xs[x] = static_cast<int>(p >> 8);
        weights[x] = static_cast<std::uint32_t>(p & 255);
    }
    const bool sameWidth = width == sw;
    left.resize(width);
    right.resize(width);
    across[0].resize(width);
    across[1].resize(width);
    int acrossRow[2] = {-1, -1};
    auto stretched = [&](int y) -> const std::uint32_t* {
        const std::uint32_t* in = row(y);
        if (sameWidth) return in;
        std::uint32_t* out = across[y & 1].data();
        if (acrossRow[y & 1] == y) return out;
        for (int x = 0; x < width; ++x) {
            left[x] = in[xs[x]];
            right[x] = in[xs[x] + 1 < sw ? xs[x] + 1 : xs[x]];
        }
        mixRow(left.data(), right.data(), weights.data(), 0, out, width);
        acrossRow[y & 1] = y;
        return out;
    };
    std::uint32_t alphaAll = 0xff000000u;
    for (int y = 0; y < height; ++y) {
        const std::int64_t py = sourcePosition(y, sh, height);
        const int y0 = static_cast<int>(py >> 8), y1 = std::min(y0 + 1, sh - 1);
        const std::uint32_t wy = static_cast<std::uint32_t>(py & 255);
        // Rows are read forward only; the two needed are always the last two read.
        const std::uint32_t* above = stretched(y0);
        const std::uint32_t* below = wy == 0 ? above : stretched(y1);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<size_t>(y) * pitch);
        if (wy == 0) {
            std::copy(above, above + width, out);
        } else {
            mixRow(above, below, nullptr, wy, out, width);
        }
        if (hasAlpha) {
            for (int x = 0; x < width; ++x) alphaAll &= out[x];
        }
    }
    opaque = (alphaAll & 0xff000000u) == 0xff000000u;
    return true;
}

}  // namespace sdlfront
