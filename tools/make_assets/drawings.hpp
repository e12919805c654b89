#pragma once
// One function per image. Each draws in content units on whatever scale the canvas has.

#include "canvas.hpp"

namespace assets {

void drawLevelBackground(Canvas& c);
void drawMenuBackground(Canvas& c);
void drawTopBar(Canvas& c);
void drawPanel(Canvas& c);

void drawSlotBox(Canvas& c);
void drawLetterTile(Canvas& c, bool pressed);
void drawRevealButton(Canvas& c, bool pressed);
void drawBuyButton(Canvas& c);
void drawWatchButton(Canvas& c);
void drawPlayButton(Canvas& c, bool pressed);

void drawShareBadge(Canvas& c, bool pressed);
void drawVideoBadge(Canvas& c);
void drawStoreBadge(Canvas& c);
void drawLinkBadge(Canvas& c);
void drawEraseBadge(Canvas& c, bool pressed);
void drawCloseBadge(Canvas& c, bool pressed);
void drawNotificationDot(Canvas& c);
void drawCoin(Canvas& c);
// The coin's face, of radius r about o; the coin image and the window's icon draw it.
void coinFace(Canvas& c, Vec2 o, float r);
void drawWindowIcon(Canvas& c);

}  // namespace assets
