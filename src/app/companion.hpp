#pragma once
// What the start-up leaves in place for every scene: the four saved tables, the shared sounds,
// the advertising settings, the sign-in flag, the purchase module and the few settings the level
// screen reads. The scenes keep no copies; they read these each time.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/iap.hpp"
#include "app/json_store.hpp"
#include "engine/services.hpp"

namespace app {

struct AppGlobals {
    SaveTable money, hint, lvlc, over1;
    std::function<void()> BannerAdShow2;
    engine::Sound Click, Reset, RegisterSFX;
    std::string VungleProvider, videoID;
    nlohmann::json loggedIntoGC = false;  // only the value true counts as signed in
    std::function<void()> che;            // unset: tile 1's placed letters do nothing
    Iap* iap = nullptr;
    std::string socialPage;  // the address the social icon opens
    // What a scene shows of its own state to tools (the driver's "state"), by scene name. A level
    // screen sets its entry at every build.
    std::map<std::string, std::function<nlohmann::json()>> sceneState;
};

// Sets the field money of a table to 0 when it is absent, as every scene does before reading it.
void defaultMoney(const SaveTable& table);
// The field money of a table as a number, for reading: a number, or a text that holds one;
// anything else counts as `fallback`.
double moneyValue(const SaveTable& table, double fallback = 0);

}  // namespace app
