#pragma once
// Where a level screen puts its question and the four icons at its sides. The screen is built
// from these and the record check measures the question against them, so what the check passes is
// what the player sees.

#include "engine/display_object.hpp"
#include "engine/runtime.hpp"

namespace level {

struct Point {
    double x, y;
};

// An upright rectangle in content units, edges included in neither direction: two boxes that
// only touch do not overlap.
struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    static Box around(Point centre, double width, double height) {
        return {centre.x - width / 2, centre.y - height / 2, centre.x + width / 2,
                centre.y + height / 2};
    }
};

// Every side icon is a square of this side.
inline constexpr double kSideIconSize = 40;

// The video and coin-store icons stand at the right edge of the visible area, the share button
// and the social icon at its left edge.
Point videoIconPlace(const engine::Screen& sc);
Point coinStoreIconPlace(const engine::Screen& sc);
Point shareButtonPlace(const engine::Screen& sc);
// On Android, with the share button and the coin store gone, the social icon moves up.
Point socialIconPlace(const engine::Screen& sc, bool android);

// The question: centred on the content area, wrapped at its width.
Point questionPlace(const engine::Screen& sc);
engine::TextStyle questionStyle(const engine::Screen& sc);

}  // namespace level
