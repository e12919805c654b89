/*
 * Turns a level record into a scene the engine can request by name, and builds the screen anew at
 * each request. Registration stores a builder that holds the record and the shared modules; when
 * run, it makes a LevelScene, hands it to the screen's group, then fills it with sounds, display
 * objects and handlers. The order matters: the group must exist before anything is drawn into it,
 * and objects such as the icons must be made before their handlers are attached. From then on a
 * frame listener keeps the coin counter current.
 */
#include "level/level_screen.hpp"

#include "level/coin_store.hpp"
#include "level/hints.hpp"
#include "level/level_catalog.hpp"
#include "level/level_scene.hpp"
#include "level/rewarded_video.hpp"
#include "level/saved_values.hpp"
#include "level/scene_group.hpp"
#include "level/screen_layout.hpp"
#include "level/screen_texts.hpp"
#include "level/share_back.hpp"

namespace level {

namespace {
// Comment is read at 1 to 5 only. Without a random service, or if a draw falls outside that range,
// entry 1 is used.
std::string drawPraise(engine::Runtime& rt) {
    int r = rt.services().random ? rt.services().random->between(1, 5) : 1;
    if (r < 1 || r > 5) r = 1;
    return std::string(Comment[r]);
}

// The leaderboard takes the saved level while the screen is built.
void PostLvl(LevelScene& s) {
    // The type is tested first because get<bool> throws on a JSON value that is not a boolean.
    const nlohmann::json& signedIn = s.globals.loggedIntoGC;
    if (!(signedIn.is_boolean() && signedIn.get<bool>())) return;
    if (auto* network = s.rt.services().network)
        network->setHighScore("lvid", savedNumber(s.globals.lvlc));
}

// The counter follows the balance on every frame until the scene is left. A screen taken away
// by other means than its two ways out stops its listener too.
void startUpText(LevelScene& s) {
    std::weak_ptr<LevelScene> weak = s.weak_from_this();
    engine::Runtime* rt = &s.rt;
    // The listener has to remove itself, but its id is known only once addFrameListener returns.
    // Both share this cell, which is filled in just after.
    auto id = std::make_shared<engine::ListenerId>(0);
    *id = rt->addFrameListener([weak, rt, id] {
        auto scene = weak.lock();
        // The build can outlive its screen, for instance while a timer holds it, so the group is
        // asked as well as the weak pointer.
        if (!scene || scene->Screen->removed()) {
            rt->removeFrameListener(*id);
            return;
        }
        scene->showBalance();
    });
    s.upTextListener = *id;
    s.upTextOn = true;
}
}  // namespace

std::shared_ptr<engine::Group> buildLevelScreen(engine::Runtime& rt, app::AppGlobals& globals,
                                                std::shared_ptr<const LevelRecord> record,
                                                std::shared_ptr<LevelModules> modules) {
    if (globals.BannerAdShow2) globals.BannerAdShow2();

    // The scene table and the row state start as the constructor leaves them.
    auto scene = std::make_shared<LevelScene>(rt, globals, std::move(record), std::move(modules));
    LevelScene& s = *scene;
    s.environment = rt.services().info.platformName;
    s.praise = drawPraise(rt);

    auto group = std::make_shared<SceneGroup>();
    // The group takes ownership here; the local pointer ends with this function, and the handlers
    // made below hold the build only weakly.
    group->own(scene);
    s.Screen = group;

    auto* audio = rt.services().audio;
    s.Click2SFX = engine::Sound(audio, "click2.wav");
    s.WinSFX = engine::Sound(audio, "win.wav");
    s.ResetSFX = engine::Sound(audio, "reset.wav");
    s.WrongSFX = engine::Sound(audio, "wrong.wav");

    // Done before PostLvl and the counter, which read some of these saved values.
    for (const auto& t : {globals.money, globals.hint, globals.lvlc, globals.over1})
        app::defaultMoney(t);
    PostLvl(s);

    makeBackground(s);
    s.tweetB = makeShareButton(s);
    s.modules->keepShareButton(s.tweetB);
    makeSideIcons(s);
    makeOverlayParts(s);
    makeBarAndQuestion(s);
    makeSlots(s);
    makeCounter(s);
    DeviceC(s);
    if (auto* ads = rt.services().ads)
        ads->init(globals.VungleProvider, globals.videoID, AdReply(s));
    startUpText(s);
    makeBackText(s);
    s.BackText->onTap = s.handler(GoBack);
    UpClue(s);
    s.CoinS->onTouch = s.touchHandler(MoreC);
    s.Vid->onTouch = s.touchHandler(WatchVid);
    s.IG->onTap = s.handler(IGLink);
    makeControls(s);

    std::weak_ptr<LevelScene> weak = scene;
    // A rebuild of the same level replaces the entry. It holds the build weakly, so the table
    // keeps no left screen alive, and it answers with JSON null once the build is gone.
    globals.sceneState[s.record->sceneName()] = [weak]() -> nlohmann::json {
        auto live = weak.lock();
        return live ? live->rowState() : nlohmann::json();
    };
    return group;
}

void registerLevelScene(engine::Runtime& rt, app::AppGlobals& globals, const LevelRecord& record,
                        const std::shared_ptr<LevelModules>& modules) {
    // Longer slot rows or hint orders pass; shorter ones would let code that goes through all N
    // slots read past their end.
    if (record.N() < 3 || static_cast<int>(record.SlotX.size()) < record.N() ||
        static_cast<int>(record.HintOrder.size()) < record.N()) {
        return;
    }
    // The builder runs long after this call, so it keeps its own copy of the record. The runtime
    // and globals are captured by reference and must outlive the registered scene.
    auto kept = std::make_shared<const LevelRecord>(record);
    auto shared = modules ? modules : std::make_shared<LevelModules>();
    rt.scenes().add(record.sceneName(), [&rt, &globals, kept, shared] {
        return buildLevelScreen(rt, globals, kept, shared);
    });
}

void registerLevelScenes(engine::Runtime& rt, app::AppGlobals& globals, const Catalog& catalog) {
    // One set of modules for the whole catalogue, so what one level keeps there is seen by the
    // others.
    auto modules = std::make_shared<LevelModules>();
    for (const auto& record : catalog.records()) registerLevelScene(rt, globals, record, modules);
}

}  // namespace level
