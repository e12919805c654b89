#include "app/display_config.hpp"

#include <algorithm>

namespace app {

const char* deviceClassName(DeviceClass c) {
    switch (c) {
        case DeviceClass::PadDevice:
            return "PadDevice";
        case DeviceClass::TallPhoneDevice:
            return "TallPhoneDevice";
        case DeviceClass::PhoneDevice:
            return "PhoneDevice";
        case DeviceClass::TallDevice:
            return "TallDevice";
        case DeviceClass::OtherDevice:
            return "OtherDevice";
    }
    return "?";
}

DisplayConfig chooseDisplay(const std::string& model, int pixelWidth, int pixelHeight) {
    auto startsWith = [&](const char* prefix) { return model.rfind(prefix, 0) == 0; };
    DisplayConfig c{};
    double w, h;
    if (startsWith("iPad")) {
        c.deviceClass = DeviceClass::PadDevice, w = 360, h = 480;
    } else if (startsWith("iP") && pixelHeight > 960) {
        c.deviceClass = DeviceClass::TallPhoneDevice, w = 320, h = 568;
    } else if (startsWith("iP")) {
        c.deviceClass = DeviceClass::PhoneDevice, w = 320, h = 480;
    } else if (pixelWidth > 0 && static_cast<double>(pixelHeight) / pixelWidth > 1.72) {
        c.deviceClass = DeviceClass::TallDevice, w = 320, h = 570;
    } else {
        c.deviceClass = DeviceClass::OtherDevice, w = 320, h = 512;
    }
    c.screen = letterbox(w, h, pixelWidth, pixelHeight);
    return c;
}

engine::Screen letterbox(double width, double height, double pixelWidth, double pixelHeight) {
    const double pw = std::max(1.0, pixelWidth), ph = std::max(1.0, pixelHeight);
    engine::Screen s;
    s.width = width;
    s.height = height;
    // The axis that sets the scale fits exactly; working its origin out as well could leave it a
    // rounding error above 0. So could the other axis, where both scales are one but for the last
    // bit: an origin is never above 0.
    if (pw / width <= ph / height) {
        s.pixelsPerUnit = pw / width;
        s.originX = 0;
        s.originY = std::min(0.0, (height - ph / s.pixelsPerUnit) / 2);
    } else {
        s.pixelsPerUnit = ph / height;
        s.originX = std::min(0.0, (width - pw / s.pixelsPerUnit) / 2);
        s.originY = 0;
    }
    return s;
}

Pixels windowPhonePixels(int windowWidth, int windowHeight) {
    const int w = std::max(1, windowWidth), h = std::max(1, windowHeight);
    if (static_cast<long>(w) * 3 <= static_cast<long>(h) * 2) return {w, h};
    // Whole thirds of the height keep the phone exactly 2 : 3, so its layout is the default's.
    const int third = std::max(1, (h + 1) / 3);
    return {2 * third, 3 * third};
}

std::string imageVariant(const std::string& file, double pixelsPerUnit,
                         bool (*exists)(const std::string&)) {
    auto withSuffix = [&](const char* suffix) {
        size_t dot = file.rfind('.');
        if (dot == std::string::npos) return file + suffix;
        return file.substr(0, dot) + suffix + file.substr(dot);
    };
    if (pixelsPerUnit >= 3) {
        std::string v = withSuffix("@4x");
        if (!exists || exists(v)) return v;
    }
    if (pixelsPerUnit >= 1.5) {
        std::string v = withSuffix("@2x");
        if (!exists || exists(v)) return v;
    }
    return file;
}

}  // namespace app
