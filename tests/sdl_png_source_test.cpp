// Reading an image at the size it is drawn: whatever the file's kind, size or layout, and however
// many threads share the work, every pixel is the plain bilinear blend of the file's own pixels.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/png_source.hpp"
#include "support/harness.hpp"

namespace {

namespace fs = std::filesystem;

struct Bgra {
    int b, g, r, a;
};

// A picture with something different in every pixel, so a blend from the wrong row or column
// shows.
Bgra pattern(int x, int y, bool alpha) {
    return {(x * 7 + y * 3) & 255, (x * x + y * 5) & 255, (x * 2 + y * y * 3) & 255,
            alpha ? (x * 11 + y * 13 + 40) & 255 : 255};
}

struct Kind {
    const char* what;
    int colorType, bitDepth;
    bool interlaced = false;
};

// Writes the pattern in the given PNG kind; returns the pixels as the file holds them, as B, G,
// R, A.
std::vector<Bgra> writePng(const std::string& path, int w, int h, const Kind& k) {
    const bool alpha = k.colorType & PNG_COLOR_MASK_ALPHA;
    const bool gray = !(k.colorType & PNG_COLOR_MASK_COLOR);
    const int channels = (gray ? 1 : 3) + (alpha ? 1 : 0);
    const int bytes = k.bitDepth / 8;
    std::vector<Bgra> held;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(w * channels * bytes));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Bgra p = pattern(x, y, alpha);
            if (gray) p.g = p.r = p.b;
            held.push_back(p);
            const int values[4] = {gray ? p.b : p.r, p.g, p.b, p.a};
            int c = 0;
            for (int i = 0; i < 4; ++i) {
                if ((gray && (i == 1 || i == 2)) || (!alpha && i == 3)) continue;
                png_byte* at = &rows[y][(x * channels + c++) * bytes];
                at[0] = static_cast<png_byte>(values[i]);
                if (bytes == 2) at[1] = static_cast<png_byte>(values[i] ^ 0x5a);
            }
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, k.bitDepth, k.colorType,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = k.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (auto& row : rows) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return held;
}

// The blend written out plainly: a destination pixel's centre in the source, in 1/256 of a
// pixel, clamped to the first and last pixel; each of the two rows blended across, then the two
// blended down, every step rounded to the nearest.
int place(int d, int source, int dest) {
    long long p = ((2LL * d + 1) * source * 256) / (2LL * dest) - 128;
    return static_cast<int>(std::clamp<long long>(p, 0, (source - 1) * 256LL));
}
int blend(int p, int q, int w) {
    return (p * (256 - w) + q * w + 128) >> 8;
}
std::vector<Bgra> expected(const std::vector<Bgra>& src, int sw, int sh, int w, int h) {
    std::vector<Bgra> out;
    for (int y = 0; y < h; ++y) {
        const int py = place(y, sh, h), y0 = py >> 8, y1 = std::min(y0 + 1, sh - 1), wy = py & 255;
        for (int x = 0; x < w; ++x) {
            const int px = place(x, sw, w), x0 = px >> 8, x1 = std::min(x0 + 1, sw - 1);
            const int wx = sw == w ? 0 : px & 255;
            auto across = [&](int row, int Bgra::*c) {
                return blend(src[row * sw + x0].*c, src[row * sw + x1].*c, wx);
            };
            auto down = [&](int Bgra::*c) {
                return wy == 0 ? across(y0, c) : blend(across(y0, c), across(y1, c), wy);
            };
            out.push_back({down(&Bgra::b), down(&Bgra::g), down(&Bgra::r), down(&Bgra::a)});
        }
    }
    return out;
}

TEST(PngSource, EveryKindAndSizeReadsAsThePlainBlendOfTheFilesPixels) {
    const std::string dir = testing_support::makeTempDir("png");
    const Kind kinds[] = {
        {"RGB", PNG_COLOR_TYPE_RGB, 8},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"interlaced RGB", PNG_COLOR_TYPE_RGB, 8, true},
    };
    struct Size {
        int sw, sh, w, h;
    };
    // Smaller and larger, the same width, one pixel, and a background-sized picture made a
    // little smaller, as the window draws a full-screen one.
    const Size sizes[] = {{37, 23, 20, 11}, {13, 9, 40, 31},  {30, 50, 30, 41},
                          {1, 1, 5, 3},     {9, 300, 9, 577}, {1040, 1560, 975, 1463}};
    for (const Kind& k : kinds) {
        for (const Size& s : sizes) {
            SCOPED_TRACE(std::string(k.what) + " " + std::to_string(s.sw) + "x" +
                         std::to_string(s.sh) + " to " + std::to_string(s.w) + "x" +
                         std::to_string(s.h));
            const std::string file = dir + "/p.png";
            const auto held = writePng(file, s.sw, s.sh, k);
            const auto want = expected(held, s.sw, s.sh, s.w, s.h);
            // However many threads share a large picture, the pixels are the same.
            for (unsigned threads : {1u, 2u, 7u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                const int pitch = s.w * 4 + 12;  // rows need not be packed
                std::vector<std::uint8_t> pixels(static_cast<size_t>(pitch) * s.h, 0xee);
                bool opaque = false;
                std::string why;
                ASSERT_TRUE(sdlfront::readPngScaled(file, s.w, s.h, pixels.data(), pitch, opaque,
                                                    why, threads))
                    << why;
                bool allOpaque = true;
                int wrong = 0;
                for (int y = 0; y < s.h; ++y) {
                    for (int x = 0; x < s.w; ++x) {
                        const std::uint8_t* p = &pixels[static_cast<size_t>(y) * pitch + x * 4];
                        const Bgra& e = want[y * s.w + x];
                        allOpaque = allOpaque && p[3] == 255;
                        if (p[0] != e.b || p[1] != e.g || p[2] != e.r || p[3] != e.a) {
                            if (++wrong == 1)
                                ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << ")";
                        }
                    }
                    EXPECT_EQ(pixels[static_cast<size_t>(y) * pitch + s.w * 4], 0xee)
                        << "wrote past the row";
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(opaque, allOpaque);
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(PngSource, APartIsTheSamePixelsAsTheWholeHasThere) {
    const std::string dir = testing_support::makeTempDir("png");
    const std::string file = dir + "/p.png";
    struct Case {
        Kind kind;
        int sw, sh, w, h;
    };
    // A full-screen background read straight into the visible part of a window, a stretched
    // alpha picture, and the same width (where rows are copied rather than blended).
    const Case cases[] = {{{"RGB", PNG_COLOR_TYPE_RGB, 8}, 1040, 1560, 975, 1463},
                          {{"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8}, 37, 23, 80, 51},
                          {{"RGB", PNG_COLOR_TYPE_RGB, 8}, 64, 40, 64, 77}};
    for (const Case& c : cases) {
        writePng(file, c.sw, c.sh, c.kind);
        std::vector<std::uint32_t> whole(static_cast<size_t>(c.w) * c.h);
        bool opaque = false;
        std::string why;
        ASSERT_TRUE(sdlfront::readPngScaled(file, c.w, c.h, whole.data(), c.w * 4, opaque, why))
            << why;
        const sdlfront::ImagePart parts[] = {{0, 0, c.w, c.h},
                                             {c.w / 7, c.h / 5, c.w / 2, c.h / 2},
                                             {c.w - 1, c.h - 1, 1, 1},
                                             {0, c.h / 3, c.w, 1}};
        for (const auto& part : parts) {
            SCOPED_TRACE(std::string(c.kind.what) + " " + std::to_string(c.w) + "x" +
                         std::to_string(c.h) + " part at " + std::to_string(part.x) + "," +
                         std::to_string(part.y) + " of " + std::to_string(part.w) + "x" +
                         std::to_string(part.h));
            std::vector<std::uint32_t> got(static_cast<size_t>(part.w) * part.h);
            ASSERT_TRUE(
                sdlfront::readPngPart(file, c.w, c.h, part, got.data(), part.w * 4, opaque, why))
                << why;
            int wrong = 0;
            for (int y = 0; y < part.h; ++y) {
                for (int x = 0; x < part.w; ++x) {
                    wrong += got[static_cast<size_t>(y) * part.w + x] !=
                             whole[static_cast<size_t>(part.y + y) * c.w + part.x + x];
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    // A part reaching outside the image is refused, and nothing is written.
    std::vector<std::uint32_t> none(4, 0x12345678u);
    bool opaque = false;
    std::string why;
    EXPECT_FALSE(sdlfront::readPngPart(file, 64, 77, {63, 76, 2, 2}, none.data(), 8, opaque, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(none, std::vector<std::uint32_t>(4, 0x12345678u));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(PngSource, ABrokenOrCutFileIsRefusedWithAReason) {
    const std::string dir = testing_support::makeTempDir("png");
    const std::string file = dir + "/p.png";
    const Kind rgb{"RGB", PNG_COLOR_TYPE_RGB, 8};
    writePng(file, 600, 700, rgb);
    const auto full = fs::file_size(file);
    struct Case {
        const char* what;
        std::uintmax_t keep;
    };
    for (const Case& c :
         {Case{"no file", 0}, Case{"cut in the header", 20}, Case{"cut in the pixels", full / 2}}) {
        writePng(file, 600, 700, rgb);
        if (c.keep == 0)
            fs::remove(file);
        else
            fs::resize_file(file, c.keep);
        // Cut off while other threads blend the rows before the cut.
        for (unsigned threads : {1u, 2u, 7u}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
            std::vector<std::uint32_t> pixels(550 * 650);
            bool opaque = false;
            std::string why;
            EXPECT_FALSE(sdlfront::readPngScaled(file, 550, 650, pixels.data(), 550 * 4, opaque,
                                                 why, threads));
            EXPECT_FALSE(why.empty());
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
