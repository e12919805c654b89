// Checks the generated images and sounds the way the game will consume them: read back from
// disk, at every scale.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/text_metrics.hpp"
#include "make_assets/asset_output.hpp"
#include "make_assets/canvas.hpp"
#include "make_assets/images.hpp"
#include "make_assets/png_writer.hpp"
#include "make_assets/sounds.hpp"
#include "make_assets/synth.hpp"
#include "make_assets/wav_writer.hpp"
#include "sdl_process.hpp"

namespace fs = std::filesystem;
using assets::Canvas;

namespace {

fs::path scratchFolder(const std::string& tag) {
    return fs::temp_directory_path() /
           ("make_assets_test_" + tag + "_" + std::to_string(::getpid()));
}

struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

Png readPng(const fs::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error(path.string() + ": " + image.message);
    }
    image.format = PNG_FORMAT_RGBA;
    Png png{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
        throw std::runtime_error(path.string() + ": " + image.message);
    }
    return png;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// The whole set is generated once, as the build does, and shared by the tests that read it.
class GeneratedAssets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = scratchFolder("all");
        fs::remove_all(folder_);
        assets::writeAllAssets(folder_);
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }
    static fs::path folder_;
};
fs::path GeneratedAssets::folder_;

TEST_F(GeneratedAssets, EveryImageReadsBackAtEachScale) {
    for (const assets::ImageEntry& entry : assets::allImages()) {
        for (int scale : assets::kScales) {
            const fs::path file = folder_ / assets::imageFileName(entry.name, scale);
            SCOPED_TRACE(file.string());
            const Png png = readPng(file);
            EXPECT_EQ(png.width, entry.width * scale);
            EXPECT_EQ(png.height, entry.height * scale);
            bool visible = false;
            for (std::size_t i = 3; i < png.rgba.size() && !visible; i += 4) {
                visible = png.rgba[i] > 0;
            }
            EXPECT_TRUE(visible) << "image is fully transparent";
        }
    }
}

TEST_F(GeneratedAssets, EverySoundIsShortAudiblePcm) {
    for (const assets::SoundEntry& entry : assets::allSounds()) {
        const fs::path file = folder_ / (std::string(entry.name) + ".wav");
        SCOPED_TRACE(file.string());
        const std::string wav = readBytes(file);
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(wav, 20, 2), 1u) << "PCM";
        EXPECT_EQ(le(wav, 22, 2), 1u) << "mono";
        EXPECT_EQ(le(wav, 24, 4), 44100u) << "the mixer's own rate";
        EXPECT_EQ(le(wav, 28, 4), 44100u * 2);
        EXPECT_EQ(le(wav, 34, 2), 16u);
        EXPECT_EQ(wav.substr(36, 4), "data");
        const std::uint32_t dataBytes = le(wav, 40, 4);
        ASSERT_EQ(dataBytes, wav.size() - 44);

        const std::size_t count = dataBytes / 2;
        EXPECT_GT(count, 0u);
        EXPECT_LT(count, 44100u) << "longer than a second";
        int peak = 0;
        int last = 0;
        for (std::size_t i = 0; i < count; ++i) {
            last = static_cast<std::int16_t>(le(wav, 44 + 2 * i, 2));
            peak = std::max(peak, std::abs(last));
        }
        EXPECT_GT(peak, 32767 / 10) << "nearly silent";
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_LT(std::abs(last), 32767 / 100) << "ends abruptly, which clicks";
    }
}

#ifdef MAKE_ASSETS_OTHER_FLAGS_BINARY
// The build regenerates the assets with whatever flags it was given; the files in the game's
// tree must not change with them. The tool built with other optimisation flags writes its set,
// which must equal this build's byte for byte.
TEST_F(GeneratedAssets, TheSameBytesWhateverTheCompilerFlags) {
    const fs::path other = scratchFolder("other_flags");
    fs::remove_all(other);
    sdl_test::Child run({MAKE_ASSETS_OTHER_FLAGS_BINARY, other.string()});
    ASSERT_GT(run.pid(), 0);
    ASSERT_EQ(run.wait(std::chrono::seconds(60)), 0);
    std::vector<std::string> mine, theirs;
    for (const auto& e : fs::directory_iterator(folder_)) mine.push_back(e.path().filename());
    for (const auto& e : fs::directory_iterator(other)) theirs.push_back(e.path().filename());
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(mine, theirs);
    for (const std::string& name : mine) {
        EXPECT_TRUE(readBytes(folder_ / name) == readBytes(other / name))
            << name << " differs when built with " << MAKE_ASSETS_OTHER_FLAGS;
    }
    fs::remove_all(other);
}
#endif

Canvas renderNamed(const char* name, int scale) {
    return assets::render(assets::findImage(name), scale);
}

// The game multiplies a tint over the box; yellow only reads as yellow over a light face, and
// the border must still stand out from it.
TEST(SlotBoxImage, LightFaceWithDarkerBorderAtEveryScale) {
    for (int scale : assets::kScales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const Canvas box = renderNamed("box", scale);
        const int mid = box.pixelWidth() / 2;
        const assets::Color centre = box.pixel(mid, mid);
        EXPECT_GE(centre.r * 255, 200);
        EXPECT_GE(centre.g * 255, 200);
        EXPECT_GE(centre.b * 255, 200);
        EXPECT_FLOAT_EQ(centre.a, 1);
        const assets::Color border = box.pixel(scale, mid);  // one content unit in from the edge
        EXPECT_LT(border.r + border.g + border.b, centre.r + centre.g + centre.b - 0.5f);
    }
}

// Anti-aliased coverage must add up to the true area whatever the scale, or the @2x and @4x
// files would show shapes fatter or thinner than the base.
TEST(AssetCanvas, CircleCoverageMatchesAreaAtEveryScale) {
    const float radius = 6.3f;
    for (int scale : assets::kScales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Canvas canvas(20, 20, scale);
        canvas.fill(assets::circle({10.2f, 9.7f}, radius), assets::rgb(0x336699));
        double covered = 0;
        for (int y = 0; y < canvas.pixelHeight(); ++y) {
            for (int x = 0; x < canvas.pixelWidth(); ++x) covered += canvas.pixel(x, y).a;
        }
        const double area = covered / (scale * scale);
        EXPECT_NEAR(area, std::numbers::pi * radius * radius, 0.5);
    }
}

// Averaging each 4x4 block of the @4x drawing must give back the base image: the same picture
// in the same place, only sharper.
TEST(AssetScales, HighResolutionDrawingMatchesBaseWhenReduced) {
    for (const char* name : {"box", "coin", "twitter", "reveal", "watch", "wrong", "bar"}) {
        SCOPED_TRACE(name);
        const Canvas base = renderNamed(name, 1);
        const Canvas fine = renderNamed(name, 4);
        double difference = 0;
        for (int y = 0; y < base.pixelHeight(); ++y) {
            for (int x = 0; x < base.pixelWidth(); ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int dy = 0; dy < 4; ++dy) {
                    for (int dx = 0; dx < 4; ++dx) {
                        const assets::Color c = fine.pixel(4 * x + dx, 4 * y + dy);
                        r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                    }
                }
                const assets::Color c = base.pixel(x, y);
                difference += std::abs(r / 16 - c.r * c.a) + std::abs(g / 16 - c.g * c.a) +
                              std::abs(b / 16 - c.b * c.a) + std::abs(a / 16 - c.a);
            }
        }
        const double perChannel = difference / (4.0 * base.pixelWidth() * base.pixelHeight());
        EXPECT_LT(perChannel, 0.02);
    }
}

// The panel buttons' labels are set in the game's own text font, as large as the tiles'
// letters, and centred on the button's raised face (its top 36 of 40 units, above the lip).
TEST(PanelButtonLabels, SetInTheGamesFontCentredOnTheFace) {
    const engine::TextMetrics metrics(engine::defaultFontTable());
    const struct {
        const char* image;
        const char* label;
    } buttons[] = {{"reveal", "REVEAL"}, {"purchase", "BUY"}, {"watch", "WATCH"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.image);
        const int scale = 4;
        const Canvas c = renderNamed(b.image, scale);
        // The label's cream, far lighter in green and blue than any of the pills.
        int x0 = c.pixelWidth(), x1 = -1, y0 = c.pixelHeight(), y1 = -1;
        for (int y = 0; y < c.pixelHeight(); ++y) {
            for (int x = 0; x < c.pixelWidth(); ++x) {
                const assets::Color p = c.pixel(x, y);
                if (p.a < 0.99f || std::min(p.g, p.b) < 0.85f) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        ASSERT_GE(x1, 0) << "no label";
        const double width = (x1 + 1 - x0) / double(scale);
        EXPECT_NEAR(width, metrics.width("KeepCalm-Medium", 18, b.label), 2.5);
        EXPECT_NEAR((x0 + x1 + 1) / (2.0 * scale), 167 / 2.0, 1);
        EXPECT_NEAR((y0 + y1 + 1) / (2.0 * scale), 0.5 + 36 / 2.0, 1);
    }
}

// The build log is all anyone sees when generation fails, so each failure names its path.
TEST(AssetErrors, FailuresNameThePath) {
    const fs::path blocker = scratchFolder("blocker");
    std::ofstream(blocker) << "a file where a folder is wanted";
    const fs::path inside = blocker / "assets";
    const Canvas canvas(2, 2, 1);

    const struct {
        const char* what;
        std::function<void()> attempt;
    } cases[] = {
        {"folder", [&] { assets::writeAllAssets(inside); }},
        {"png", [&] { assets::writePng(inside / "x.png", canvas); }},
        {"wav",
         [&] {
             assets::writeWav(inside / "x.wav", {0.0f, 0.5f}, assets::kSampleRate);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.attempt();
            ADD_FAILURE() << "no error reported";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(inside.string()), std::string::npos) << e.what();
        }
    }
    fs::remove(blocker);
}

}  // namespace
