// Screenshots of the level screen: the parts of level 1 appear at their pixel positions in the
// colours of the drawn assets, hidden parts are not drawn, and a window wider than the session
// shows black bars.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/display_config.hpp"
#include "platform/sdl/frontend.hpp"
#include "platform/sdl/software_canvas.hpp"
#include "sdl_asset_pixels.hpp"
#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "support/open_fault.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Rgb;
using sdl_test::PngPixels;
using sdl_test::Rgba;
using testing_support::Harness;
using testing_support::HarnessOptions;

HarnessOptions phone() {
    HarnessOptions o;
    o.model = "iPhone";  // 320 x 480 content units at 2 px a unit
    o.pixelWidth = 640;
    o.pixelHeight = 960;
    return o;
}

// Lets the driver's screenshot command draw, as the program's does, for a phone() session.
void drawsShots(Harness& h) {
    h.driver().screenshot = [&h](const std::string& f, std::string& why) {
        return sdlfront::renderToPng(h.runtime(), GALDREN_ASSET_DIR,
                                     app::chooseDisplay("iPhone", 640, 960), f, why);
    };
}

int px(double units) {
    return static_cast<int>(std::lround(2 * units));
}

// An image drawn 1:1 from its @2x file with its centre at (cx, cy) content units: the shot at
// the asset point (ax, ay) shows the asset's colour. The asset must be opaque and flat around
// that point, so a pixel of rounding cannot decide the result.
void expectAssetAt(const PngPixels& shot, const std::string& asset, double cx, double cy, double w,
                   double h, int ax, int ay) {
    PngPixels a(sdl_test::assetFile(asset));
    Rgba want = a.at(ax, ay);
    ASSERT_EQ(want.a, 255) << asset << " at " << ax << "," << ay;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            Rgba n = a.at(ax + dx, ay + dy);
            ASSERT_TRUE(sdl_test::near({n.r, n.g, n.b}, want, 2)) << asset << ": pick a flat point";
        }
    }
    int x = px(cx - w / 2) + ax, y = px(cy - h / 2) + ay;
    Rgba got = shot.at(x, y);
    EXPECT_TRUE(sdl_test::near({got.r, got.g, got.b}, want))
        << asset << " centred at (" << cx << ", " << cy << "): pixel " << x << "," << y << " is "
        << sdl_test::show(got) << ", the asset has " << sdl_test::show(want);
}

class LevelOneShot : public ::testing::Test {
  protected:
    void SetUp() override {
        h.run("goto game1\nwait 600");
        ASSERT_FALSE(h.object("slot1").is_null()) << "level 1 did not build";
        dir = testing_support::makeTempDir("shot");
        file = dir + "/level1.png";
        drawsShots(h);
        auto errors = Harness::only(h.run("screenshot " + file), "error");
        ASSERT_TRUE(errors.empty()) << errors.front().dump();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Harness h{phone()};
    std::string dir, file;
};

TEST_F(LevelOneShot, IsTheSessionsPixelSize) {
    PngPixels shot(file);
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 960);
}

TEST_F(LevelOneShot, SlotBoxesTilesAndTheTopBarShowTheirAssetsWhereTheLayoutPutsThem) {
    PngPixels shot(file);
    for (double x : {80, 112, 144, 176, 208, 240}) {
        SCOPED_TRACE("slot at x " + std::to_string(x));
        expectAssetAt(shot, "box@2x.png", x, 288, 25, 25, 25, 25);
    }
    // A point of the tile face to the left of its letter.
    for (double y : {364.8, 403.2}) {
        for (double x : {25.6, 140.8, 256.0}) {
            SCOPED_TRACE("tile at " + std::to_string(x) + ", " + std::to_string(y));
            expectAssetAt(shot, "resume1@2x.png", x, y, 32, 35, 9, 35);
        }
    }
    // The top bar between "< Back" and the level label.
    expectAssetAt(shot, "bar@2x.png", 160, 15, 390, 50, px(100 - (160 - 195)), px(15 - (15 - 25)));
}

TEST_F(LevelOneShot, PartsAtOpacityZeroAreNotDrawn) {
    // The panel of the overlays waits at opacity 0 over the middle: the background shows there.
    ASSERT_EQ(h.object("Panel")["opacity"], 0);
    PngPixels shot(file);
    const double x = 60, y = 270;  // inside the panel, clear of the question and the slots
    expectAssetAt(shot, "bk@2x.png", 160, 240, 390, 590, px(x + 35), px(y + 55));
    PngPixels panel(sdl_test::assetFile("back@2x.png"));
    Rgba p = panel.at(px(x - 35), px(y - 185));
    Rgba got = shot.at(px(x), px(y));
    EXPECT_FALSE(sdl_test::near({got.r, got.g, got.b}, p, 6)) << "the hidden panel was drawn";
}

TEST_F(LevelOneShot, AWiderWindowShowsTheSameFrameBetweenBlackBars) {
    sdlfront::SoftwareCanvas wide(700, 960, GALDREN_ASSET_DIR, h.runtime().metrics());
    wide.render(h.runtime().stage(), h.runtime().screen());
    for (int y : {5, 480, 950}) {
        EXPECT_EQ(wide.pixel(0, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(wide.pixel(29, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(wide.pixel(670, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(wide.pixel(699, y), (Rgb{0, 0, 0}));
    }
    PngPixels shot(file);
    for (auto [x, y] : {std::pair{160, 576}, {30, 480}, {669, 100}, {320, 730}}) {
        Rgba same = shot.at(x - 30, y);
        EXPECT_TRUE(sdl_test::near(wide.pixel(x, y), same)) << x << "," << y;
    }
}

TEST(ScreenshotCommand, RunsAScriptAndWritesItsLastFrame) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    std::string dir = testing_support::makeTempDir("shotcli");
    std::string script = dir + "/script.txt", png = dir + "/out.png";
    std::ofstream(script) << "goto game1\nwait 600\n";
    sdl_test::Child game({GALDREN_BINARY, "--model", "iPhone", "--pixels", "640x960", "--documents",
                          dir + "/docs", "--screenshot", png, "--script", script});
    ASSERT_GT(game.pid(), 0);
    ASSERT_EQ(game.wait(std::chrono::seconds(30)), 0);
    PngPixels shot(png);
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 960);
    expectAssetAt(shot, "box@2x.png", 80, 288, 25, 25, 25, 25);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(ScreenshotCommand, AShotThatCannotBeWrittenFailsAndLeavesNoPartialFile) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const fs::path dir = testing_support::makeTempDir("shotfail");
    const std::string script = (dir / "script.txt").string();
    std::ofstream(script) << "wait 100\n";
    const fs::path old = dir / "old.png";
    std::ofstream(old) << "an earlier shot";
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string file;
        const char* told;
    };
    const Case cases[] = {
        {"a full device", "/dev/full", "cannot write /dev/full: No space left on device"},
        {"a folder", dir.string(), "is a folder"},
        {"a missing folder", (dir / "none" / "x.png").string(), "No such file or directory"},
        // It waits a moment for a reader, then gives up instead of hanging for good.
        {"a named pipe nobody reads", pipe.string(), "nobody reads the named pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = (dir / "out.txt").string();
        sdl_test::Child game({GALDREN_BINARY, "--documents", (dir / "docs").string(),
                              "--screenshot", c.file, "--script", script},
                             {}, out);
        ASSERT_GT(game.pid(), 0);
        EXPECT_EQ(game.wait(std::chrono::seconds(30)), 1);
        const std::string told = testing_support::readFile(out);
        EXPECT_NE(told.find("no screenshot: "), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;

        // The driver's command says so with an error, and the run goes on.
        Harness h(phone());
        drawsShots(h);
        auto evs = h.run("screenshot " + c.file + "\nstate");
        auto errors = Harness::only(evs, "error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0]["message"].get<std::string>().find(c.told), std::string::npos)
            << errors[0];
        EXPECT_EQ(evs.back()["ev"], "state");
    }

    // A write that fails part of the way leaves the earlier file as it was and nothing beside it.
    Harness h(phone());
    drawsShots(h);
    {
        testing_support::OpenFault full(old.string() + "." + std::to_string(getpid()) + ".tmp",
                                        ENOSPC);
        auto errors = Harness::only(h.run("screenshot " + old.string()), "error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0]["message"].get<std::string>().find("No space left on device"),
                  std::string::npos)
            << errors[0];
    }
    EXPECT_EQ(testing_support::readFile(old.string()), "an earlier shot");
    EXPECT_TRUE(Harness::only(h.run("screenshot " + old.string()), "error").empty());
    EXPECT_EQ(PngPixels(old.string()).width(), 640);
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"docs", "old.png", "out.txt", "pipe", "script.txt"}));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A script that is no readable file is refused as a missing one is, before anything runs.
TEST(ScreenshotCommand, AScriptThatIsNoReadableFileFailsTheRun) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const fs::path dir = testing_support::makeTempDir("shotscript");
    const std::pair<std::string, const char*> cases[] = {
        {dir.string(), "it is a folder"},
        {"/dev/zero", "it is not a file"},
        {(dir / "none.txt").string(), "No such file or directory"},
    };
    for (const auto& [script, told] : cases) {
        SCOPED_TRACE(script);
        const std::string out = (dir / "out.txt").string();
        sdl_test::Child game({GALDREN_BINARY, "--documents", (dir / "docs").string(),
                              "--screenshot", (dir / "x.png").string(), "--script", script},
                             {}, out);
        ASSERT_GT(game.pid(), 0);
        EXPECT_EQ(game.wait(std::chrono::seconds(30)), 1);
        EXPECT_NE(
            testing_support::readFile(out).find("cannot read the script " + script + ": " + told),
            std::string::npos)
            << testing_support::readFile(out);
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
