// The window's drawing code on a software surface: where objects land in pixels, and how
// opacity, tint, rotation, scale, groups, texts, buttons and the letterbox come out.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "app/display_config.hpp"
#include "engine/touch_dispatcher.hpp"
#include "platform/sdl/software_canvas.hpp"
#include "platform/sdl/viewport.hpp"
#include "sdl_asset_pixels.hpp"

namespace {

using engine::Rgb;
using sdl_test::PngPixels;

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

class Render : public ::testing::Test {
  protected:
    std::shared_ptr<engine::TextMetrics> metrics =
        std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    // 320 x 480 content units at 2 px a unit, origin at (0, 0).
    engine::Screen screen = app::chooseDisplay("iPhone", 640, 960).screen;
    std::shared_ptr<engine::Group> root = engine::Group::make();

    // Draws the root on a fresh canvas, which stays until the next call.
    sdlfront::SoftwareCanvas& draw(int w = 640, int h = 960) {
        canvas_ = std::make_unique<sdlfront::SoftwareCanvas>(w, h, GALDREN_ASSET_DIR, metrics);
        canvas_->render(*root, screen);
        return *canvas_;
    }
    std::shared_ptr<engine::Rect> rect(double x, double y, double w, double h, Rgb fill,
                                       engine::Group* into = nullptr) {
        auto r = engine::Rect::make(w, h, fill);
        r->setPosition(x, y);
        (into ? *into : *root).insert(r);
        return r;
    }
    std::shared_ptr<engine::Image> image(const char* file, double w, double h, double x, double y) {
        auto i = engine::Image::make(file, w, h);
        i->setPosition(x, y);
        root->insert(i);
        return i;
    }
    std::shared_ptr<engine::Text> text(const char* content, double size, double x, double y) {
        auto t = engine::Text::make(metrics, content, {"KeepCalm-Medium", size, 0});
        t->setPosition(x, y);
        root->insert(t);
        return t;
    }
    std::unique_ptr<sdlfront::SoftwareCanvas> canvas_;

    // Pixels unlike between two canvases inside a pixel rectangle.
    static int differingPixels(const sdlfront::SoftwareCanvas& a, const sdlfront::SoftwareCanvas& b,
                               int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
        }
        return n;
    }
    // Dark pixels (any channel below 100) inside a pixel rectangle.
    static int darkPixels(const sdlfront::SoftwareCanvas& c, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Rgb p = c.pixel(x, y);
                n += (p.r < 100 && p.g < 100 && p.b < 100) ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(Render, ImagesLandAtTheirContentPositionInTheAssetsOwnColours) {
    struct Case {
        int pixelsPerUnit;
        const char* file;
    };
    for (Case c : {Case{1, "box.png"}, Case{2, "box@2x.png"}, Case{4, "box@4x.png"}}) {
        SCOPED_TRACE(c.file);
        root = engine::Group::make();
        screen = {320, 480, 0, 0, static_cast<double>(c.pixelsPerUnit)};
        auto box = engine::Image::make("box.png", 25, 25);
        box->setPosition(80, 288);
        root->insert(box);
        auto& canvas = draw(320 * c.pixelsPerUnit, 480 * c.pixelsPerUnit);
        PngPixels asset(sdl_test::assetFile(c.file));
        ASSERT_EQ(asset.width(), 25 * c.pixelsPerUnit);  // drawn 1:1, not resampled
        const int s = c.pixelsPerUnit;
        const int left = static_cast<int>(std::round((80 - 12.5) * s));
        const int top = static_cast<int>(std::round((288 - 12.5) * s));
        for (auto [fx, fy] : {std::pair{0.5, 0.5}, {0.3, 0.7}, {0.75, 0.25}}) {
            int ax = static_cast<int>(fx * asset.width()),
                ay = static_cast<int>(fy * asset.height());
            auto want = asset.at(ax, ay);
            ASSERT_EQ(want.a, 255) << "choose an opaque point of the asset";
            Rgb got = canvas.pixel(left + ax, top + ay);
            EXPECT_TRUE(sdl_test::near(got, want))
                << sdl_test::show(got) << " vs " << sdl_test::show(want);
        }
        EXPECT_EQ(canvas.pixel(left - 2, top + 12 * s), kBlack);
        EXPECT_EQ(canvas.pixel(left + 25 * s + 1, top + 12 * s), kBlack);
    }
}

TEST_F(Render, OpacityZeroHidesAnObjectAndEverythingInAGroup) {
    auto shown = rect(50, 50, 20, 20, kWhite);
    auto hidden = rect(150, 50, 20, 20, kWhite);
    hidden->setOpacity(0);
    auto group = engine::Group::make();
    root->insert(group);
    rect(250, 50, 20, 20, kWhite, group.get());
    group->setOpacity(0);
    auto half = rect(50, 150, 20, 20, kWhite);
    half->setOpacity(0.5);
    auto& canvas = draw();
    EXPECT_EQ(canvas.pixel(100, 100), kWhite);
    EXPECT_EQ(canvas.pixel(300, 100), kBlack);
    EXPECT_EQ(canvas.pixel(500, 100), kBlack);
    Rgb mid = canvas.pixel(100, 300);
    EXPECT_NEAR(mid.r, 128, 2);
}

TEST_F(Render, OpacitiesMultiplyDownTheTree) {
    auto group = engine::Group::make();
    root->insert(group);
    group->setOpacity(0.5);
    rect(100, 100, 40, 40, kWhite, group.get())->setOpacity(0.5);
    EXPECT_NEAR(draw().pixel(200, 200).r, 64, 2);
}

TEST_F(Render, TintFillsRectanglesAndModulatesImages) {
    rect(100, 100, 40, 40, {200, 40, 90});
    auto coin = engine::Image::make("coin.png", 20, 20);
    coin->setPosition(200, 100);
    coin->setTint({255, 0, 0});
    root->insert(coin);
    auto& canvas = draw();
    EXPECT_EQ(canvas.pixel(200, 200), (Rgb{200, 40, 90}));
    PngPixels asset(sdl_test::assetFile("coin@2x.png"));
    auto plain = asset.at(20, 20);
    ASSERT_EQ(plain.a, 255);
    Rgb got = canvas.pixel(400, 200);
    EXPECT_NEAR(got.r, plain.r, 3);
    EXPECT_EQ(got.g, 0);
    EXPECT_EQ(got.b, 0);
}

TEST_F(Render, RotationAndScaleTurnAndStretchAboutTheAnchor) {
    auto bar = rect(160, 240, 100, 10, kWhite);
    bar->setRotation(90);
    auto wide = rect(60, 60, 20, 20, kWhite);
    wide->setScale(3, 1);
    auto& canvas = draw();
    // Turned upright: it covers (160, 240 +- 50), not (160 +- 50, 240).
    EXPECT_EQ(canvas.pixel(320, 480 + 80), kWhite);
    EXPECT_EQ(canvas.pixel(320 + 80, 480), kBlack);
    // Three times as wide, as tall as before.
    EXPECT_EQ(canvas.pixel(2 * (60 + 25), 120), kWhite);
    EXPECT_EQ(canvas.pixel(120, 2 * (60 + 15)), kBlack);
}

TEST_F(Render, GroupsCarryTheirMembersPositionAndScale) {
    auto group = engine::Group::make();
    root->insert(group);
    group->setPosition(100, 100);
    group->setScale(2, 2);
    rect(10, 10, 10, 10, kWhite, group.get());  // on the stage: centre (120, 120), 20 x 20
    auto& canvas = draw();
    EXPECT_EQ(canvas.pixel(240, 240), kWhite);
    EXPECT_EQ(canvas.pixel(2 * 129, 240), kWhite);
    EXPECT_EQ(canvas.pixel(2 * 132, 240), kBlack);
}

TEST_F(Render, TextIsDrawnInsideItsMeasuredBoxAndRedrawnWhenItChanges) {
    rect(160, 240, 320, 480, kWhite);
    auto text = engine::Text::make(metrics, "WWWW", {"KeepCalm-Medium", 20, 0});
    text->setPosition(160, 240);
    root->insert(text);
    auto box = [&] {
        auto p = text->placement();
        return std::array<int, 4>{static_cast<int>(2 * (p.cx - text->width() / 2)) - 2,
                                  static_cast<int>(2 * (p.cy - text->height() / 2)) - 2,
                                  static_cast<int>(2 * (p.cx + text->width() / 2)) + 2,
                                  static_cast<int>(2 * (p.cy + text->height() / 2)) + 2};
    };
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    canvas.render(*root, screen);
    auto b = box();
    int inside = darkPixels(canvas, b[0], b[1], b[2], b[3]);
    EXPECT_GT(inside, 400);
    EXPECT_EQ(darkPixels(canvas, 0, 0, 640, 960), inside) << "ink outside the measured box";

    text->setText("I");
    canvas.render(*root, screen);
    auto narrow = box();
    int after = darkPixels(canvas, 0, 0, 640, 960);
    EXPECT_GT(after, 0);
    EXPECT_LT(after, inside / 3);
    EXPECT_EQ(darkPixels(canvas, narrow[0], narrow[1], narrow[2], narrow[3]), after);
}

TEST_F(Render, WrappedLinesAreCentredAndTintedAndTheirTexturesGoWithThem) {
    rect(160, 240, 320, 480, kWhite);
    auto text = engine::Text::make(metrics, "A\nWWWWWW", {"KeepCalm-Medium", 20, 300});
    text->setPosition(160, 240);
    text->setTint({0, 0, 200});
    root->insert(text);
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    canvas.render(*root, screen);
    // The short first line sits in the middle: ink near x 160, none at the wide line's ends.
    double lineH = text->lineHeight(), top = 240 - text->height() / 2;
    int y0 = static_cast<int>(2 * top), y1 = static_cast<int>(2 * (top + lineH));
    double wide = text->lines()[1].width;
    auto blueIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb p = canvas.pixel(x, y);
                n += (p.b > 150 && p.r < 100) ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(blueIn(300, 340), 20);
    EXPECT_EQ(blueIn(static_cast<int>(2 * (160 - wide / 2)), 290), 0);
    EXPECT_EQ(canvas.renderer().texts().size(), 1u);
    text->removeSelf();
    canvas.render(*root, screen);
    EXPECT_EQ(canvas.renderer().texts().size(), 0u);
}

TEST_F(Render, ButtonsShowTheirCurrentFaceWithTheLabelOnTop) {
    engine::ButtonSpec spec;
    spec.normalFile = "resume1.png";
    spec.pressedFile = "resume2.png";
    spec.width = 32;
    spec.height = 35;
    spec.label = "W";
    spec.labelStyle = {"KeepCalm-Medium", 18, 0};
    spec.onPress = [] {};
    auto button = engine::Button::make(metrics, spec);
    button->setPosition(100, 100);
    root->insert(button);
    // A point of the face clear of the label, in the face's pixels and on the canvas.
    const int fx = 8, fy = 35, left = 200 - 32, top = 200 - 35;
    PngPixels normal(sdl_test::assetFile("resume1@2x.png")),
        pressed(sdl_test::assetFile("resume2@2x.png"));
    ASSERT_EQ(normal.at(fx, fy).a, 255);
    ASSERT_FALSE(sdl_test::near({normal.at(fx, fy).r, normal.at(fx, fy).g, normal.at(fx, fy).b},
                                pressed.at(fx, fy)))
        << "the two faces should differ where the test looks";

    auto& up = draw();
    EXPECT_TRUE(sdl_test::near(up.pixel(left + fx, top + fy), normal.at(fx, fy)));
    EXPECT_GT(darkPixels(up, 190, 185, 210, 215), 30) << "the label";

    engine::TouchDispatcher touches(*root);
    touches.deliver({engine::TouchPhase::Began, 100, 100});
    ASSERT_TRUE(button->pressed());
    auto& down = draw();
    EXPECT_TRUE(sdl_test::near(down.pixel(left + fx, top + fy), pressed.at(fx, fy)));
}

TEST_F(Render, AMissingImageDrawsNothingAndIsReportedOnce) {
    auto ghost = engine::Image::make("no-such-image.png", 50, 50);
    ghost->setPosition(100, 100);
    root->insert(ghost);
    testing::internal::CaptureStderr();
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    canvas.render(*root, screen);
    canvas.render(*root, screen);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(canvas.pixel(200, 200), kBlack);
    size_t first = err.find("no-such-image.png");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("no-such-image.png", first + 1), std::string::npos) << err;
}

// The first frame of a new screen reads its background straight into the target; the texture
// made afterwards (while nothing moves, or by the next frame) gives the same pixels.
TEST_F(Render, ABackgroundReadStraightIntoTheFirstFrameIsTheSamePixelsAsItsTexture) {
    auto background = image("bk.png", 390, 590, 160, 240);  // larger than the screen, as one is
    image("box.png", 25, 25, 50, 50);
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    auto pixels = [&] {
        std::vector<engine::Rgb> out;
        for (int y = 0; y < 960; y += 3) {
            for (int x = 0; x < 640; x += 3) out.push_back(canvas.pixel(x, y));
        }
        return out;
    };
    canvas.render(*root, screen);
    const auto straight = pixels();
    EXPECT_EQ(canvas.renderer().images().textureCount(), 1u) << "only the box has a texture";
    EXPECT_TRUE(canvas.renderer().makeDeferred());
    EXPECT_FALSE(canvas.renderer().makeDeferred()) << "one background, made once";
    EXPECT_EQ(canvas.renderer().images().textureCount(), 2u);
    canvas.render(*root, screen);
    EXPECT_EQ(canvas.renderer().images().textureCount(), 2u) << "kept: this frame drew it";
    EXPECT_TRUE(pixels() == straight) << "the frame from the texture differs";

    // A screen left before its background's texture was made does not make it afterwards.
    sdlfront::SoftwareCanvas left(640, 960, GALDREN_ASSET_DIR, metrics);
    left.render(*root, screen);
    background->removeSelf();  // the next screen, its own background not there yet
    left.render(*root, screen);
    EXPECT_FALSE(left.renderer().makeDeferred());
    EXPECT_EQ(left.renderer().images().textureCount(), 1u) << "the box, for some frames";
}

// Memory holds one texture per image and pixel size drawn: two objects of one image at one size
// share it, a turned object shares the one at the file's own size, and a size no longer drawn
// goes (a large one at once, a small one after some frames).
TEST_F(Render, TheImageCacheHoldsOneTexturePerImageAndSize) {
    auto background = image("bk.png", 390, 590, 160, 240);  // drawn at 780 x 1180: large
    image("box.png", 25, 25, 50, 50);
    image("box.png", 25, 25, 100, 50);                   // the same size as the one before
    image("box.png", 25, 25, 150, 50)->setRotation(30);  // turned: the file's own 50 x 50
    auto bigger = image("box.png", 30, 30, 200, 50);     // another size
    sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, metrics);
    auto frame = [&] { canvas.render(*root, screen); };
    const sdlfront::ImageCache& cache = canvas.renderer().images();
    frame();
    EXPECT_EQ(cache.textureCount(), 2u) << "box at two; bk drawn straight into the first frame";
    frame();
    EXPECT_EQ(cache.textureCount(), 3u) << "bk at one size, box at two";
    frame();
    EXPECT_EQ(cache.textureCount(), 3u) << "nothing made again";

    bigger->removeSelf();
    background->removeSelf();
    frame();
    EXPECT_EQ(cache.textureCount(), 2u) << "the background's texture goes with its last frame";
    for (int i = 0; i < 80; ++i) frame();
    EXPECT_EQ(cache.textureCount(), 1u) << "the unused small size goes after some frames";
}

// A picture with see-through corners can come out opaque at a small size, its corners falling
// between the pixels sampled, as a placed letter's tile does at the start of its growth. Every
// size after it must still be blended as a fresh frame blends it.
TEST_F(Render, APictureGrownFromAFewPixelsIsBlendedAtEverySizeAsAFreshFrameBlendsIt) {
    screen = app::chooseDisplay("Desktop", 640, 960).screen;  // 1.875 pixels a unit
    rect(160, 256, 320, 512, Rgb{40, 160, 90});
    auto tile = image("resume1.png", 32, 35, 100, 200);
    sdlfront::SoftwareCanvas grown(640, 960, GALDREN_ASSET_DIR, metrics);
    for (int px = 1; px <= 60; ++px) {
        SCOPED_TRACE(std::to_string(px) + " pixels wide");
        tile->setScale(px / 60.0, px / 60.0);
        grown.render(*root, screen);
        sdlfront::SoftwareCanvas fresh(640, 960, GALDREN_ASSET_DIR, metrics);
        fresh.render(*root, screen);
        ASSERT_EQ(differingPixels(grown, fresh, 150, 340, 225, 410), 0);
    }
}

// The part beneath a dialog's dimming is kept as one picture while it stays the same. Through
// changes above it, beneath it and to the dimming itself, every frame must be exactly the frame
// drawn whole.
TEST_F(Render, KeepingTheLayerBeneathTheDimmingChangesNoPixel) {
    image("bk.png", 390, 590, 160, 240);
    auto coin = image("coin.png", 20, 20, 60, 300);
    text("Beneath", 20, 160, 120);
    auto dim = rect(160, 240, 320, 480, kBlack);
    dim->setOpacity(0.5);
    image("back.png", 250, 110, 160, 240);
    auto above = text("Buy 100 coins?", 16, 160, 230);

    sdlfront::SoftwareCanvas kept(640, 960, GALDREN_ASSET_DIR, metrics);
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first frame", [] {}},
        {"still: the layer is made", [] {}},
        {"still: the layer is copied", [] {}},
        {"a change above", [&] { above->setText("Buy 200 coins?"); }},
        {"a change beneath", [&] { coin->setPosition(80, 310); }},
        {"still again", [] {}},
        {"still again, copied", [] {}},
        {"the dimming darker", [&] { dim->setOpacity(0.7); }},
        {"still, darker", [] {}},
        {"still, darker, copied", [] {}},
        {"the dimming gone", [&] { dim->setOpacity(0); }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        kept.render(*root, screen);
        sdlfront::SoftwareCanvas whole(640, 960, GALDREN_ASSET_DIR, metrics);
        whole.renderer().setLayerCaching(false);
        whole.render(*root, screen);
        ASSERT_EQ(differingPixels(kept, whole, 0, 0, 640, 960), 0);
    }
    EXPECT_EQ(kept.renderer().layerDraws(), 3) << "made again after each change beneath";
    EXPECT_GE(kept.renderer().layerCopies(), 5);
}

TEST(Viewport, FitsTheVisibleAreaWholeAndCentresIt) {
    struct Case {
        const char* what;
        const char* model;
        int sessionW, sessionH, targetW, targetH;
        double scale;
        sdlfront::PixelRect visible;
    };
    const Case cases[] = {
        {"the session's own size", "iPhone", 640, 960, 640, 960, 2, {0, 0, 640, 960}},
        {"a wider window: bars left and right", "iPhone", 640, 960, 700, 960, 2, {30, 0, 640, 960}},
        {"a taller window: bars above and below",
         "iPhone",
         640,
         960,
         640,
         1100,
         2,
         {0, 70, 640, 960}},
        {"a smaller window scales down", "iPhone", 640, 960, 320, 480, 1, {0, 0, 320, 480}},
        {"a visible area wider than the content",
         "Desktop",
         640,
         960,
         640,
         960,
         1.875,
         {0, 0, 640, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = app::chooseDisplay(c.model, c.sessionW, c.sessionH).screen;
        auto v = sdlfront::Viewport::fit(screen, c.targetW, c.targetH);
        EXPECT_DOUBLE_EQ(v.scale(), c.scale);
        EXPECT_EQ(v.visible().x, c.visible.x);
        EXPECT_EQ(v.visible().y, c.visible.y);
        EXPECT_EQ(v.visible().w, c.visible.w);
        EXPECT_EQ(v.visible().h, c.visible.h);
        // The screen origin is the visible area's corner, and the mapping goes both ways.
        EXPECT_NEAR(v.toPixelX(screen.originX), c.visible.x, 0.5);
        EXPECT_NEAR(v.toPixelY(screen.originY), c.visible.y, 0.5);
        EXPECT_NEAR(v.toContentX(v.toPixelX(123.25)), 123.25, 1e-9);
    }
}

TEST_F(Render, ThePartOfTheWindowOutsideTheVisibleAreaStaysBlack) {
    rect(160, 240, 1000, 1000, kWhite);  // far beyond the content area on every side
    auto& wide = draw(700, 960);
    EXPECT_EQ(wide.pixel(29, 480), kBlack);
    EXPECT_EQ(wide.pixel(30, 480), kWhite);
    EXPECT_EQ(wide.pixel(669, 480), kWhite);
    EXPECT_EQ(wide.pixel(670, 480), kBlack);
    auto& tall = draw(640, 1100);
    EXPECT_EQ(tall.pixel(320, 69), kBlack);
    EXPECT_EQ(tall.pixel(320, 70), kWhite);
    EXPECT_EQ(tall.pixel(320, 1029), kWhite);
    EXPECT_EQ(tall.pixel(320, 1030), kBlack);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
