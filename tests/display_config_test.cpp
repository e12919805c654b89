// The content area by device, its letterbox placement, and the image variants by density.

#include "app/display_config.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/harness.hpp"

using app::DeviceClass;

TEST(DisplayConfig, DeviceClassesInOrder) {
    struct Case {
        const char* model;
        int pw, ph;
        DeviceClass cls;
        double w, h;
    };
    const Case cases[] = {
        // "iPad" wins whatever the pixels.
        {"iPad", 768, 1024, DeviceClass::PadDevice, 360, 480},
        {"iPad Pro", 1024, 2000, DeviceClass::PadDevice, 360, 480},
        {"iPad", 100, 100, DeviceClass::PadDevice, 360, 480},
        // "iP": more than 960 pixels high is the tall phone.
        {"iPhone", 640, 960, DeviceClass::PhoneDevice, 320, 480},
        {"iPhone", 640, 961, DeviceClass::TallPhoneDevice, 320, 568},
        {"iPod touch", 640, 1136, DeviceClass::TallPhoneDevice, 320, 568},
        {"iP", 320, 480, DeviceClass::PhoneDevice, 320, 480},
        // Other devices by the ratio of their pixels, strictly above 1.72.
        {"Nexus", 1000, 1720, DeviceClass::OtherDevice, 320, 512},
        {"Nexus", 250, 430, DeviceClass::OtherDevice, 320, 512},
        {"Nexus", 1000, 1721, DeviceClass::TallDevice, 320, 570},
        {"Desktop", 640, 960, DeviceClass::OtherDevice, 320, 512},
        {"Desktop", 640, 1280, DeviceClass::TallDevice, 320, 570},
        // Another case is not the model: judged by the pixels alone.
        {"ipad", 768, 1024, DeviceClass::OtherDevice, 320, 512},
        {"IPAD", 600, 1200, DeviceClass::TallDevice, 320, 570},
        {"iphone", 640, 1136, DeviceClass::TallDevice, 320, 570},
        {"", 0, 0, DeviceClass::OtherDevice, 320, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.pw) + "x" +
                     std::to_string(c.ph));
        auto d = app::chooseDisplay(c.model, c.pw, c.ph);
        EXPECT_EQ(d.deviceClass, c.cls) << app::deviceClassName(d.deviceClass);
        EXPECT_EQ(d.screen.width, c.w);
        EXPECT_EQ(d.screen.height, c.h);
    }
}

TEST(DisplayConfig, LetterboxScaleAndScreenOrigin) {
    struct Case {
        const char* model;
        int pw, ph;
        double scale, x0, y0;
    };
    const Case cases[] = {
        {"Desktop", 640, 1280, 2, 0, -35},               // 320 x 570, taller screen
        {"Desktop", 640, 960, 1.875, -10 - 2.0 / 3, 0},  // 320 x 512, wider screen
        {"iPhone", 640, 960, 2, 0, 0},                   // exact fit
        {"iPhone", 750, 1334, 750.0 / 320, 0, (568 - 1334 / (750.0 / 320)) / 2},
        {"iPad", 1536, 2048, 1536.0 / 360, 0, 0},
        {"iPad", 1000, 1000, 1000.0 / 480, (360 - 480) / 2.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.pw) + "x" +
                     std::to_string(c.ph));
        auto s = app::chooseDisplay(c.model, c.pw, c.ph).screen;
        EXPECT_NEAR(s.pixelsPerUnit, c.scale, 1e-9);
        EXPECT_NEAR(s.originX, c.x0, 1e-9);
        EXPECT_NEAR(s.originY, c.y0, 1e-9);
        // The visible area covers the screen exactly and the content area lies centred within it.
        EXPECT_NEAR((s.width - 2 * s.originX) * s.pixelsPerUnit, c.pw, 1e-6);
        EXPECT_NEAR((s.height - 2 * s.originY) * s.pixelsPerUnit, c.ph, 1e-6);
        EXPECT_LE(s.originX, 0);
        EXPECT_LE(s.originY, 0);
    }
}

TEST(DisplayConfig, ImageVariantByPixelsPerUnit) {
    const std::pair<double, const char*> cases[] = {
        {1, "box.png"},       {1.49, "box.png"}, {1.5, "box@2x.png"},
        {2.99, "box@2x.png"}, {3, "box@4x.png"}, {4.5, "box@4x.png"},
    };
    for (const auto& [ppu, want] : cases) {
        SCOPED_TRACE(ppu);
        EXPECT_EQ(app::imageVariant("box.png", ppu), want);
    }
    // The suffix goes before the last extension only.
    EXPECT_EQ(app::imageVariant("ui.v2/box.png", 2), "ui.v2/box@2x.png");
    EXPECT_EQ(app::imageVariant("box", 2), "box@2x");

    // A variant that is not supplied falls back to the next smaller one, then the plain file.
    static std::set<std::string> onHand;
    auto exists = [](const std::string& f) { return onHand.count(f) > 0; };
    onHand = {"box@2x.png"};
    EXPECT_EQ(app::imageVariant("box.png", 3, exists), "box@2x.png");
    onHand = {};
    EXPECT_EQ(app::imageVariant("box.png", 3, exists), "box.png");
}

TEST(DisplayConfig, TheGameRunsInTheChosenArea) {
    testing_support::HarnessOptions o;
    o.withLevels = false;
    o.model = "iPhone";
    o.pixelWidth = 640;
    o.pixelHeight = 1136;
    testing_support::Harness h(o);
    const auto& s = h.runtime().screen();
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 568);
    auto bg = h.object("MenuBG");
    EXPECT_EQ(bg["x"], 160);
    EXPECT_EQ(bg["y"], 284);
}

// A window's phone is held upright: wider than 2 : 3 it is the 2 : 3 phone as tall as the window,
// whose layout is the default window's; as tall or taller it is the window's own shape.
TEST(DisplayConfig, AWindowShowsAnUprightPhone) {
    struct Case {
        int w, h;
        int phoneW, phoneH;
    };
    const Case cases[] = {
        {640, 960, 640, 960}, {480, 720, 480, 720},   {800, 1200, 800, 1200},
        {500, 800, 500, 800}, {640, 1280, 640, 1280}, {1200, 800, 534, 801},
        {900, 900, 600, 900}, {500, 700, 466, 699},   {700, 960, 640, 960},
        {641, 960, 640, 960}, {16384, 16, 10, 15},    {16, 16384, 16, 16384},
    };
    const engine::Screen def = app::chooseDisplay("Desktop", 640, 960).screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const app::Pixels phone = app::windowPhonePixels(c.w, c.h);
        EXPECT_EQ(phone.width, c.phoneW);
        EXPECT_EQ(phone.height, c.phoneH);
        if (c.w * 3 < c.h * 2) continue;
        const auto shown = app::chooseDisplay("Desktop", phone.width, phone.height);
        EXPECT_EQ(shown.deviceClass, DeviceClass::OtherDevice);
        EXPECT_EQ(shown.screen.originX, def.originX);
        EXPECT_EQ(shown.screen.originY, def.originY);
    }
}

// The question check measures each class at the widest a window of it can be (its least X0):
// no window shape, whatever the model, gives a wider one.
TEST(DisplayConfig, NoWindowIsWiderThanItsClassAllows) {
    auto least = [](double w, double h, double ratio) { return (w - h / ratio) / 2; };
    std::map<DeviceClass, double> widest = {
        {DeviceClass::OtherDevice, least(320, 512, 1.5)},
        {DeviceClass::TallDevice, least(320, 570, 1.72)},
        {DeviceClass::TallPhoneDevice, least(320, 568, 1.5)},
        {DeviceClass::PhoneDevice, 0},
        {DeviceClass::PadDevice, 0},
    };
    for (const char* model : {"Desktop", "iPhone", "iPad"}) {
        for (int w = 160; w <= 4000; w += 13) {
            for (int h = 240; h <= 4000; h += 11) {
                const app::Pixels phone = app::windowPhonePixels(w, h);
                const auto d = app::chooseDisplay(model, phone.width, phone.height);
                ASSERT_GE(d.screen.originX, widest.at(d.deviceClass) - 1e-9)
                    << model << " " << w << "x" << h << " " << app::deviceClassName(d.deviceClass);
                ASSERT_LE(d.screen.originX, 0);
                ASSERT_LE(d.screen.originY, 0);
            }
        }
    }
}
