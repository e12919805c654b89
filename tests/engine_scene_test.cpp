// Scene switches: when the new scene is built, how it slides in, when the old one goes, and what
// stays on the stage.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

using engine::Effect;
using engine_testing::Engine;

namespace {

// Three scenes "a", "b", "c", each a group with one rectangle; every build is logged.
struct Scenes : Engine {
    explicit Scenes(engine::Screen screen = {}) : Engine(screen) {
        for (std::string name : {"a", "b", "c"}) {
            rt.scenes().add(name, [this, name] {
                log.push_back("build " + name);
                auto g = engine::Group::make();
                rect(g.get(), name + "-rect", 160, 240);
                groups[name] = g;
                return g;
            });
        }
        rt.scenes().onRequest = [this](const std::string& name, Effect) {
            log.push_back("request " + name);
        };
    }
    // Switches from the outside, as a backend's handler would.
    void go(const std::string& name, Effect effect) {
        rt.dispatch([&] { rt.scenes().go(name, effect); });
    }
    std::vector<std::string> layer() {
        std::vector<std::string> out;
        for (const auto& m : rt.sceneLayer().members()) out.push_back(m->name());
        return out;
    }
    std::vector<std::string> log;
    std::map<std::string, std::shared_ptr<engine::Group>> groups;
};

}  // namespace

TEST(SceneSwitch, TheNewSceneIsBuiltAfterTheHandlerThatAskedForItReturns) {
    Scenes s;
    s.go("a", Effect::None);
    s.log.clear();
    s.rt.dispatch([&] {
        s.log.push_back("handler");
        EXPECT_TRUE(s.rt.scenes().go("b", Effect::FromRight));
        // A second request while one is pending is ignored.
        EXPECT_FALSE(s.rt.scenes().go("c", Effect::FromRight));
        EXPECT_EQ(s.rt.scenes().current(), "a");
        s.log.push_back("handler ends");
    });
    EXPECT_EQ(s.log, (std::vector<std::string>{"handler", "request b", "handler ends", "build b"}));
    EXPECT_EQ(s.rt.scenes().current(), "b");
}

TEST(SceneSwitch, ASecondTapInTheSameStepReachesTheSceneTheFirstAskedFor) {
    // Both taps arrive before one step, as a quick double tap between two frames does: the
    // switch is built between them, so the second lands on the new scene.
    Scenes s;
    int tapsOnA = 0, tapsOnNext = 0;
    s.rt.scenes().add("next", [&] {
        auto g = engine::Group::make();
        s.rect(g.get(), "next-rect", 160, 240)->onTap = [&] { ++tapsOnNext; };
        return g;
    });
    s.go("a", Effect::None);
    s.groups["a"]->members()[0]->onTap = [&] {
        ++tapsOnA;
        s.rt.scenes().go("next", Effect::None);
    };
    for (int i = 0; i < 2; ++i) {
        s.rt.queueTouch(engine::TouchPhase::Began, 160, 240);
        s.rt.queueTouch(engine::TouchPhase::Ended, 160, 240);
    }
    s.rt.advance(0);
    EXPECT_EQ(tapsOnA, 1);
    EXPECT_EQ(tapsOnNext, 1);
    EXPECT_EQ(s.rt.scenes().current(), "next");
}

TEST(SceneSwitch, TheNewSceneSlidesInAndTheOldGroupGoesWhenTheSlideEnds) {
    struct Case {
        Effect effect;
        engine::Screen screen;
        engine::Prop axis;
        double start;  // the far edge of the visible area
    };
    const Case cases[] = {
        {Effect::FromRight, {320, 480, 0, 0, 2}, engine::Prop::X, 320},
        {Effect::FromBottom, {320, 480, 0, 0, 2}, engine::Prop::Y, 480},
        {Effect::FromBottom, {320, 570, 0, -35, 2}, engine::Prop::Y, 640},
        {Effect::FromRight, {320, 512, -96, 0, 1.95}, engine::Prop::X, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::effectName(c.effect)) + " " + std::to_string(c.start));
        Scenes s(c.screen);
        s.go("a", Effect::None);
        s.go("b", c.effect);
        auto b = s.groups["b"];
        auto a = s.groups["a"];
        EXPECT_DOUBLE_EQ(b->get(c.axis), c.start);
        EXPECT_EQ(s.layer(), (std::vector<std::string>{"a", "b"}));

        s.rt.advance(engine::SceneManager::kSlideMs / 2);
        EXPECT_GT(b->get(c.axis), 0);
        EXPECT_LT(b->get(c.axis), c.start);
        EXPECT_FALSE(a->removed());

        s.rt.advance(engine::SceneManager::kSlideMs / 2);
        EXPECT_DOUBLE_EQ(b->get(c.axis), 0);
        EXPECT_TRUE(a->removed());
        EXPECT_EQ(s.layer(), std::vector<std::string>{"b"});
    }
}

TEST(SceneSwitch, AnUnknownSceneIsAnErrorAndTheSceneStays) {
    Scenes s;
    s.go("a", Effect::None);
    s.log.clear();
    s.go("nowhere", Effect::FromRight);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("nowhere"), std::string::npos);
    EXPECT_TRUE(s.log.empty());  // not requested, nothing built
    EXPECT_EQ(s.rt.scenes().current(), "a");
    EXPECT_FALSE(s.groups["a"]->removed());
    // And nothing is left pending: the next switch goes through.
    s.go("b", Effect::None);
    EXPECT_EQ(s.rt.scenes().current(), "b");
}

TEST(SceneSwitch, ARequestDuringASlideIsIgnoredUntilTheSlideHasEnded) {
    // A second tap on a way out while the next scene slides in must not build it again.
    Scenes s;
    s.go("a", Effect::None);
    s.go("b", Effect::FromRight);
    s.rt.advance(100);
    EXPECT_TRUE(s.rt.scenes().busy());
    EXPECT_FALSE(s.rt.scenes().go("c", Effect::None));
    s.rt.advance(engine::SceneManager::kSlideMs);
    EXPECT_FALSE(s.rt.scenes().busy());
    EXPECT_EQ(s.layer(), std::vector<std::string>{"b"});
    EXPECT_TRUE(s.rt.scenes().go("c", Effect::None));
    s.rt.advance(0);
    EXPECT_EQ(s.layer(), std::vector<std::string>{"c"});
}

TEST(SceneSwitch, SettlingEndsASlideAtOnceWithTheOldSceneGone) {
    Scenes s;
    s.go("a", Effect::None);
    s.go("b", Effect::FromBottom);
    s.rt.advance(100);
    s.rt.scenes().settle();
    EXPECT_TRUE(s.groups["a"]->removed());
    EXPECT_EQ(s.groups["b"]->y(), 0);
    EXPECT_FALSE(s.rt.scenes().busy());
    s.rt.advance(1000);  // the cancelled slide neither moves the scene nor removes anything more
    EXPECT_EQ(s.groups["b"]->y(), 0);
    EXPECT_EQ(s.layer(), std::vector<std::string>{"b"});
}

TEST(SceneSwitch, ObjectsMadeWithoutAGroupStayOnTheStageAboveTheScenes) {
    Scenes s;
    std::shared_ptr<engine::Rect> loose;
    s.rt.scenes().add("maker", [&] {
        auto g = engine::Group::make();
        s.rect(g.get(), "under", 160, 240, 100, 100);
        loose = s.rect(nullptr, "loose", 160, 240);
        return g;
    });
    s.go("maker", Effect::None);
    s.go("a", Effect::FromRight);
    s.rt.advance(1000);

    EXPECT_FALSE(loose->removed());
    const auto& stage = s.rt.stage().members();
    ASSERT_EQ(stage.size(), 2u);
    EXPECT_EQ(stage[0].get(), &s.rt.sceneLayer());
    EXPECT_EQ(stage[1].get(), loose.get());

    // It is above the new scene for touches too.
    std::string hit;
    loose->onTouch = [&](const engine::TouchEvent&) { hit = "loose"; };
    s.groups["a"]->members()[0]->onTouch = [&](const engine::TouchEvent&) { hit = "scene"; };
    s.touchAt(160, 240);
    EXPECT_EQ(hit, "loose");
}
