#pragma once
// The logical content area, chosen once at start-up from the device model and its screen pixels
// (held upright), scaled by letterbox onto the screen and centred.

#include <string>

#include "engine/runtime.hpp"

namespace app {

enum class DeviceClass { PadDevice, TallPhoneDevice, PhoneDevice, TallDevice, OtherDevice };
const char* deviceClassName(DeviceClass c);

struct DisplayConfig {
    DeviceClass deviceClass;
    engine::Screen screen;  // W, H, the screen origin and pixels per content unit
};

DisplayConfig chooseDisplay(const std::string& model, int pixelWidth, int pixelHeight);

// A content area of width x height units on a screen of these pixels, scaled by letterbox (the
// largest factor at which it fits whole) and centred.
engine::Screen letterbox(double width, double height, double pixelWidth, double pixelHeight);

// The phone screen a window of these pixels shows. The phone is held upright: a window wider
// than the default's 2 : 3 shows a 2 : 3 phone as tall as the window, fitted with bars beside it,
// just as a window started at the default and resized to that shape shows it. A window of 2 : 3
// or taller is a phone screen of that shape itself.
struct Pixels {
    int width, height;
};
Pixels windowPhonePixels(int windowWidth, int windowHeight);

// The file to draw for an image asked for by name: "@4x" at 3 or more pixels per unit, "@2x" at
// 1.5 or more, else the plain file. exists() says whether a variant is on hand; a missing variant
// falls back to the next smaller one.
std::string imageVariant(const std::string& file, double pixelsPerUnit,
                         bool (*exists)(const std::string&) = nullptr);

}  // namespace app
