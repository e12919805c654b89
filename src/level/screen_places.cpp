#include "level/screen_places.hpp"

#include "level/screen_texts.hpp"

namespace level {

namespace {
constexpr double kHalf = kSideIconSize / 2;
}

Point videoIconPlace(const engine::Screen& sc) {
    return {sc.originX + sc.width - kHalf, sc.originY + 100};
}

Point coinStoreIconPlace(const engine::Screen& sc) {
    return {sc.originX + sc.width - kHalf, sc.originY + 150};
}

Point shareButtonPlace(const engine::Screen& sc) {
    return {sc.originX + kHalf, sc.originY + 100};
}

Point socialIconPlace(const engine::Screen& sc, bool android) {
    // The move up counts the origin twice, as the game always has: on a screen taller than the
    // content area the icon climbs further than the origin alone would take it.
    const double y = sc.originY + 150;
    return {sc.originX + kHalf, android ? sc.originY + y - 45 : y};
}

Point questionPlace(const engine::Screen& sc) {
    return {sc.width / 2, sc.originY + 200};
}

engine::TextStyle questionStyle(const engine::Screen& sc) {
    return {std::string(KeepFont), 14, sc.width};
}

}  // namespace level
