#pragma once
// One build of a level screen: its table of fields, its row state, its sounds and its display
// objects. Every handler of the screen works on one of these. The build is owned by its screen's
// group (and, while they wait, by its own timers); display objects hold it only weakly, so a
// screen that has been left and has no timer pending is freed, and its handlers then do nothing.
//
// Numbered families are indexed by slot or tile number from 1 (slot[k], tile[t], letter[k],
// clue[k], nextw[k]); entry 0 is unused.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/companion.hpp"
#include "engine/runtime.hpp"
#include "level/level_modules.hpp"
#include "level/level_record.hpp"

namespace level {

class LevelScene : public std::enable_shared_from_this<LevelScene> {
  public:
    LevelScene(engine::Runtime& rt, app::AppGlobals& globals,
               std::shared_ptr<const LevelRecord> record, std::shared_ptr<LevelModules> modules);

    int N() const { return record->N(); }
    const engine::Screen& screen() const { return rt.screen(); }

    // Shows the saved balance on the coin counter.
    void showBalance();
    // Opens input again after an overlay, except on a solved level (input stays closed for
    // good) and while the wrong-answer reset runs (its end opens input).
    void openInput();
    // The slot the next letter goes to: 1 on an empty row, 0 once the level is solved.
    int cursor() const;
    // The row state, for tools.
    nlohmann::json rowState() const;

    using Step = std::function<void(LevelScene&)>;
    // A handler for a display object of this build. It holds the build weakly, so the display
    // objects never keep their build alive, and it does nothing once the build is gone.
    std::function<void()> handler(Step fn);
    std::function<void(const engine::TouchEvent&)> touchHandler(Step fn);
    // Runs fn after ms; the timer keeps the build alive until it fires.
    void after(double ms, Step fn);
    // The same for a transition's completion.
    std::function<void()> then(Step fn);
    // A button of an overlay, made anew at every opening on top of the screen.
    std::shared_ptr<engine::Button> overlayButton(const char* name, const char* normal,
                                                  const char* pressed, double w, double h, double x,
                                                  double y, Step onRelease);
    // The overlay's close button, left of its panel's top; Escape presses it.
    std::shared_ptr<engine::Button> closeButton(const char* name, Step onRelease);

    engine::Runtime& rt;
    app::AppGlobals& globals;
    const std::shared_ptr<const LevelRecord> record;
    const std::shared_ptr<LevelModules> modules;

    // Scene table.
    std::string environment;  // the platform name, read once by the Android adjustment
    std::string praise;       // the Comment drawn for this build
    bool MoreCoins = false;   // the coin-store icon does nothing while set
    bool VidF = false;        // the video icon does nothing while set
    bool IGPage = false;      // the social icon does nothing while set
    // The share button does nothing while set. Shared with the button, which outlives the build.
    std::shared_ptr<bool> tweetIt = std::make_shared<bool>(false);

    // Row state.
    bool inputOn = true;
    int rightup = 0;
    int wrongup = 0;
    bool started = false;
    std::vector<bool> nextw;  // nextw[k]: the next letter goes to slot k (k = 2..N)
    bool solved = false;      // the win check has acted; nothing opens input again
    bool resetting = false;   // the wrong-answer reset's letters are spinning out

    // Sounds of the build.
    engine::Sound Click2SFX, WinSFX, ResetSFX, WrongSFX;

    // Display objects: the screen's group and what it shows.
    std::shared_ptr<engine::Group> Screen;
    std::shared_ptr<engine::Image> BG, Vid, CoinS, IG, Panel, Cblack, Bar, Coin, Badge;
    std::shared_ptr<engine::Rect> Dim;
    std::shared_ptr<engine::Text> text3, text4, text5, text6, Quest, LvlText, CoinText, BackText;
    std::shared_ptr<engine::Button> tweetB, EraseB, HintB;
    std::vector<std::shared_ptr<engine::Image>> slot;
    std::vector<std::shared_ptr<engine::Button>> tile;
    std::vector<std::shared_ptr<engine::Button>> letter;
    std::vector<std::shared_ptr<engine::Text>> clue;
    // The overlay controls of the latest opening of each overlay.
    std::shared_ptr<engine::Button> RevealB, xB3, xB, xB2;
    std::shared_ptr<engine::Image> Purchase, VidB;
    // What a win shows.
    std::shared_ptr<engine::Image> WinCoin;
    std::shared_ptr<engine::Text> WinPlus, Comm;

    engine::ListenerId upTextListener = 0;
    bool upTextOn = false;
};

using ScenePtr = std::shared_ptr<LevelScene>;

}  // namespace level
