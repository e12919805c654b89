#pragma once
// The parts of a level screen that exist before the first touch, each made at its place and
// inserted into the screen's group in drawing order. Positions are in content units: W and H
// the content width and height, X0 and Y0 the screen origin.

#include "level/level_scene.hpp"

namespace level {

void makeBackground(LevelScene& s);
void makeSideIcons(LevelScene& s);  // Vid, CoinS, IG
void makeOverlayParts(
    LevelScene& s);  // Dim (kept out of the group), Panel, Cblack, text4, text3, text5, text6
void makeBarAndQuestion(LevelScene& s);  // Bar, Quest, LvlText
void makeSlots(LevelScene& s);
void makeCounter(LevelScene& s);  // Coin, CoinText
void makeBackText(LevelScene& s);
void makeControls(LevelScene& s);  // EraseB, HintB, Badge, tile1..tile14, with their handlers
// On Android the coin store and the share button are not offered, and the social icon moves up.
void DeviceC(LevelScene& s);

}  // namespace level
