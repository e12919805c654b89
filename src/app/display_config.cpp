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
    double pw = std::max(1, pixelWidth), ph = std::max(1, pixelHeight);
    c.screen.width = w;
    c.screen.height = h;
    // The axis that sets the scale fits exactly; working its origin out as well could leave it a
    // rounding error above 0.
    if (pw / w <= ph / h) {
        c.screen.pixelsPerUnit = pw / w;
        c.screen.originX = 0;
        c.screen.originY = (h - ph / c.screen.pixelsPerUnit) / 2;
    } else {
        c.screen.pixelsPerUnit = ph / h;
        c.screen.originX = (w - pw / c.screen.pixelsPerUnit) / 2;
        c.screen.originY = 0;
    }
    return c;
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
