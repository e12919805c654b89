/*
 * Ties each image's file stem and content-unit size to the function that draws it, in one constant
 * table. A caller walks the table through allImages or picks one entry with findImage, then passes
 * the entry to render, which makes a canvas and runs the draw function on it. Nothing is kept
 * between renders.
 */
#include "images.hpp"

#include <stdexcept>
#include <string>

#include "drawings.hpp"

namespace assets {
namespace {

// The table holds plain function pointers, so pressed/normal pairs get captureless lambdas.
const ImageEntry kImages[] = {
    {"bk", 390, 590, drawLevelBackground},
    {"menubg", 390, 590, drawMenuBackground},
    {"bar", 390, 50, drawTopBar},
    {"back", 250, 110, drawPanel},
    {"box", 25, 25, drawSlotBox},
    {"resume1", 32, 35, [](Canvas& c) { drawLetterTile(c, false); }},
    {"resume2", 32, 35, [](Canvas& c) { drawLetterTile(c, true); }},
    {"reveal", 167, 40, [](Canvas& c) { drawRevealButton(c, false); }},
    {"reveal2", 167, 40, [](Canvas& c) { drawRevealButton(c, true); }},
    {"purchase", 167, 40, drawBuyButton},
    {"watch", 167, 40, drawWatchButton},
    {"play", 160, 50, [](Canvas& c) { drawPlayButton(c, false); }},
    {"play2", 160, 50, [](Canvas& c) { drawPlayButton(c, true); }},
    {"twitter", 40, 40, [](Canvas& c) { drawShareBadge(c, false); }},
    {"twitter2", 40, 40, [](Canvas& c) { drawShareBadge(c, true); }},
    {"video", 40, 40, drawVideoBadge},
    {"coinstore", 40, 40, drawStoreBadge},
    {"instagram", 40, 40, drawLinkBadge},
    {"wrong", 35, 35, [](Canvas& c) { drawEraseBadge(c, false); }},
    {"wrong2", 35, 35, [](Canvas& c) { drawEraseBadge(c, true); }},
    {"x", 25, 25, [](Canvas& c) { drawCloseBadge(c, false); }},
    {"x2", 25, 25, [](Canvas& c) { drawCloseBadge(c, true); }},
    {"notification", 15, 15, drawNotificationDot},
    {"coin", 20, 20, drawCoin},
    {"icon", 64, 64, drawWindowIcon},  // the window's, not drawn in the game
};

}  // namespace

std::span<const ImageEntry> allImages() {
    return kImages;
}

// Scans in table order, so if two entries shared a name the first would win. The reference points
// into the table and stays valid for the whole run.
const ImageEntry& findImage(std::string_view name) {
    for (const ImageEntry& image : kImages) {
        if (image.name == name) return image;
    }
    throw std::out_of_range("no image named " + std::string(name));
}

// Width and height go in unscaled: "play" is drawn as 160 by 50 units whatever the scale is.
Canvas render(const ImageEntry& image, int scale) {
    Canvas canvas(image.width, image.height, scale);
    image.draw(canvas);
    return canvas;
}

}  // namespace assets
