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

// The file to draw for an image asked for by name: "@4x" at 3 or more pixels per unit, "@2x" at
// 1.5 or more, else the plain file. exists() says whether a variant is on hand; a missing variant
// falls back to the next smaller one.
std::string imageVariant(const std::string& file, double pixelsPerUnit,
                         bool (*exists)(const std::string&) = nullptr);

}  // namespace app
