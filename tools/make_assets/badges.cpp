/*
 * Draws the round badges, the coin and the window icon. A badge function first calls badge, which
 * paints the disc and returns the glyph's centre; the glyph is then placed by offsets from that
 * point, so it moves down with the disc when pressed. The coin pictures have no pressed state and
 * share coinFace, whose parts are fractions of its radius.
 */
#include <vector>

#include "button_faces.hpp"
#include "drawings.hpp"
#include "palette.hpp"

namespace assets {
namespace {

void polyline(Canvas& c, const std::vector<Vec2>& points, float thickness, Color color) {
    std::vector<Shape> segments;
    for (std::size_t i = 1; i < points.size(); ++i) {
        segments.push_back(line(points[i - 1], points[i], thickness));
    }
    // One united shape is blended once. Filling the segments separately would blend their soft
    // edges twice where they meet and show at the joints. Fewer than two points hand unite an
    // empty list.
    c.fill(unite(std::move(segments)), color);
}

// arm is the reach along each axis, not the stroke's length: 4 gives diagonals about 11.3 long
// between their end points.
void cross(Canvas& c, Vec2 centre, float arm, float thickness, Color color) {
    c.fill(unite({line(centre + Vec2{-arm, -arm}, centre + Vec2{arm, arm}, thickness),
                  line(centre + Vec2{-arm, arm}, centre + Vec2{arm, -arm}, thickness)}),
           color);
}

// A coin seen edge-on, as stacked in a pile.
void coinEdge(Canvas& c, Vec2 centre, float width) {
    const float x = centre.x - width / 2;
    c.fill(roundRect(x, centre.y - 2.5f, width, 5, 2.5f), palette::kGoldDark);
    // The gold shares the top of the dark body but is 3.6 high instead of 5, which leaves 1.4 of
    // shade below. On a coin 17 wide the highlight runs from 3 to 12, nearer the left.
    c.fill(roundRect(x + 1, centre.y - 2.5f, width - 2, 3.6f, 1.8f), palette::kGold);
    c.fill(roundRect(x + 3, centre.y - 1.6f, width - 8, 1, 0.5f),
           withAlpha(palette::kGoldLight, 0.9f));
}

}  // namespace

void drawShareBadge(Canvas& c, bool pressed) {
    const Vec2 o = badge(c, palette::kBlue, pressed);
    const Vec2 hub = o + Vec2{-6.5f, 0};
    const Vec2 upper = o + Vec2{6, -7};
    const Vec2 lower = o + Vec2{6, 7};
    c.fill(unite({line(hub, upper, 2.2f), line(hub, lower, 2.2f), circle(hub, 3.4f),
                  circle(upper, 3.4f), circle(lower, 3.4f)}),
           glyphColor());
}

void drawVideoBadge(Canvas& c) {
    const Vec2 o = badge(c, palette::kEmber, false);
    // The triangle spans -4 to 7, off centre to the right, because its weight lies near the
    // upright side: its centroid is at about -0.3.
    c.fill(grown(polygon({o + Vec2{-4, -6.5f}, o + Vec2{7, 0}, o + Vec2{-4, 6.5f}}), 1.6f),
           glyphColor());
}

void drawStoreBadge(Canvas& c) {
    const Vec2 o = badge(c, palette::kWoodDark, false);
    // The pile is drawn from the bottom up. Coins are 5 high but 4.5 apart, so each one covers
    // half a unit of the coin below; the sideways half units keep the pile uneven.
    coinEdge(c, o + Vec2{0.5f, 7}, 17);
    coinEdge(c, o + Vec2{-0.5f, 2.5f}, 17);
    coinEdge(c, o + Vec2{0.5f, -2}, 17);
    coinEdge(c, o + Vec2{-0.5f, -6.5f}, 17);
}

void drawLinkBadge(Canvas& c) {
    const Vec2 o = badge(c, palette::kTeal, false);
    // A page corner with an arrow leaving it: "opens elsewhere".
    const Color g = glyphColor();
    polyline(c,
             {o + Vec2{0, -6}, o + Vec2{-8, -6}, o + Vec2{-8, 8}, o + Vec2{6, 8}, o + Vec2{6, 0}},
             2.2f, g);
    // The shaft passes through (3, -3), the middle of the gap the page outline leaves between (0,
    // -6) and (6, 0).
    polyline(c, {o + Vec2{-2, 2}, o + Vec2{8, -8}}, 2.2f, g);
    polyline(c, {o + Vec2{2, -8}, o + Vec2{8, -8}, o + Vec2{8, -2}}, 2.2f, g);
}

void drawEraseBadge(Canvas& c, bool pressed) {
    const Vec2 o = badge(c, palette::kRed, pressed);
    // A backspace key: a tag pointing left with a cross in it.
    const Vec2 k = o + Vec2{0.5f, 0};
    c.fill(outline(polygon({k + Vec2{-9.5f, 0}, k + Vec2{-4, -6}, k + Vec2{8, -6}, k + Vec2{8, 6},
                            k + Vec2{-4, 6}}),
                   2),
           glyphColor());
    // 2 is the middle of the tag's straight part, which runs from -4 to 8; the point on the left
    // is not counted.
    cross(c, k + Vec2{2, 0}, 2.6f, 1.9f, glyphColor());
}

void drawCloseBadge(Canvas& c, bool pressed) {
    const Vec2 o = badge(c, palette::kWoodDark, pressed);
    cross(c, o, 4, 2.4f, glyphColor());
}

void drawNotificationDot(Canvas& c) {
    const Vec2 o{static_cast<float>(c.width()) / 2, static_cast<float>(c.height()) / 2};
    // The radius comes from the width alone, so the canvas must be at least as high as it is wide.
    // The half unit leaves room for the soft rim.
    const float r = static_cast<float>(c.width()) / 2 - 0.5f;
    c.fill(circle(o, r), palette::kCream);
    c.fill(circle(o, r - 1.5f), Paint::linear(o - Vec2{0, r}, lighter(palette::kRed, 0.2f),
                                              o + Vec2{0, r}, palette::kRed));
}

void drawCoin(Canvas& c) {
    const Vec2 o{static_cast<float>(c.width()) / 2, static_cast<float>(c.height()) / 2};
    coinFace(c, o, static_cast<float>(c.width()) / 2 - 0.5f);
}

void drawWindowIcon(Canvas& c) {
    // The game's coin on a parchment tile framed in wood: it reads at the 16 pixels a task bar
    // may give it.
    const float side = static_cast<float>(c.width());
    c.fill(roundRect(0.5f, 0.5f, side - 1, side - 1, side * 0.2f), palette::kWoodDark);
    // An inset of 0.08 and a size of 0.84 leave 0.08 on the far side too, so the frame is even.
    c.fill(roundRect(side * 0.08f, side * 0.08f, side * 0.84f, side * 0.84f, side * 0.14f),
           Paint::linear({0, 0}, palette::kParchmentLight, {0, side}, palette::kParchmentDeep));
    coinFace(c, {side / 2, side / 2}, side * 0.32f);
}

// For r = 10 the dark rim is 1.6 wide, the ring lies at 6.4 and the star's points reach 4.2, clear
// of the ring.
void coinFace(Canvas& c, Vec2 o, float r) {
    c.fill(circle(o, r), palette::kGoldDark);
    c.fill(circle(o, r * 0.84f),
           Paint::linear(o - Vec2{0, r}, palette::kGoldLight, o + Vec2{0, r}, palette::kGold));
    c.fill(outline(circle(o, r * 0.64f), r * 0.08f), withAlpha(palette::kGoldDark, 0.55f));
    c.fill(star(o, 0.42f * r, 0.18f * r, 5), palette::kGoldDark);
}

}  // namespace assets
