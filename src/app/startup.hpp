#pragma once
// The start-up: opens the saved-state stores, leaves the app-wide names every scene reads, and
// registers the menu. Which store backs which table:
//   coinsample.txt -> money (the coin balance)
//   Vad.txt        -> lvlc  (the next level to play; also the leaderboard score)
//   hint.txt       -> hint  (hint letters bought and not yet cleared by a win)
//   over1.txt      -> over1 (0: a win pays 10 coins)

#include <memory>
#include <string>

#include "app/companion.hpp"
#include "app/iap.hpp"
#include "app/json_store.hpp"
#include "engine/runtime.hpp"

namespace app {

struct StartupSettings {
    Folder documents;  // the folder the game holds (FolderLock::folder())
    bool signedIn = false;
    std::string socialPage = "https://example.org/galdren";
    std::string vungleProvider = "vungle";
    std::string videoId = "galdren-quiz-rewarded";
    std::string adAppId = "galdren-quiz-banner";
};

class Startup {
  public:
    // Opens the stores and fills the globals. Nothing is shown until start().
    Startup(engine::Runtime& rt, StartupSettings settings);
    AppGlobals& globals() { return globals_; }
    StoreRegistry& stores() { return stores_; }
    // Sends the application's start to every listener and opens the menu.
    void start();

  private:
    engine::Runtime& rt_;
    StartupSettings settings_;
    StoreRegistry stores_;
    Iap iap_;
    AppGlobals globals_;
};

}  // namespace app
