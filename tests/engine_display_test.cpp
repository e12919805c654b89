// The display list and touches: drawing order, hit-testing, hidden objects, buttons, taps and
// what a removed handle still does.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

using engine::TouchPhase;
using engine_testing::Engine;

namespace {

std::vector<std::string> memberNames(const engine::Group& g) {
    std::vector<std::string> out;
    for (const auto& m : g.members()) out.push_back(m->name());
    return out;
}

// Records every touch phase an object gets.
struct Recorder {
    std::vector<TouchPhase> phases;
    int taps = 0;
    void listenTouch(engine::DisplayObject& o) {
        o.onTouch = [this](const engine::TouchEvent& ev) { phases.push_back(ev.phase); };
    }
    void listenTap(engine::DisplayObject& o) {
        o.onTap = [this] { ++taps; };
    }
};

}  // namespace

TEST(DisplayList, InsertionOrderIsDrawingAndHitOrderAndReinsertionMovesToTop) {
    Engine e;
    auto g = e.rt.newGroup();
    auto a = e.rect(g.get(), "a", 100, 100);
    auto b = e.rect(g.get(), "b", 100, 100);
    auto c = e.rect(g.get(), "c", 100, 100);
    std::string hit;
    for (auto& r : {a, b, c}) {
        r->onTouch = [&hit, name = r->name()](const engine::TouchEvent& ev) {
            if (ev.phase == TouchPhase::Began) hit = name;
        };
    }
    EXPECT_EQ(memberNames(*g), (std::vector<std::string>{"a", "b", "c"}));
    e.touchAt(100, 100);
    EXPECT_EQ(hit, "c");

    g->insert(a);
    EXPECT_EQ(memberNames(*g), (std::vector<std::string>{"b", "c", "a"}));
    e.touchAt(100, 100);
    EXPECT_EQ(hit, "a");

    // Inserting into another group takes it out of the first.
    auto other = e.rt.newGroup();
    other->insert(c);
    EXPECT_EQ(memberNames(*g), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(c->parent(), other.get());
}

TEST(DisplayList, GroupsPlaceTheirMembers) {
    Engine e;
    auto g = e.rt.newGroup();
    g->setPosition(50, 10);
    g->setScale(2, 2);
    auto r = e.rect(g.get(), "r", 10, 20, 8, 4);
    r->setAnchor(0, 0);  // top-left at (10, 20) inside the group
    auto p = r->placement();
    EXPECT_DOUBLE_EQ(p.cx, 50 + (10 + 4) * 2);
    EXPECT_DOUBLE_EQ(p.cy, 10 + (20 + 2) * 2);
    EXPECT_TRUE(r->contains(50 + 10 * 2 + 1, 10 + 20 * 2 + 1));
    EXPECT_FALSE(r->contains(50 + 10 * 2 - 1, 10 + 20 * 2 + 1));
}

TEST(Touches, PassThroughObjectsWithoutAListenerAndStopAtTheFirstListener) {
    Engine e;
    Recorder below, above;
    auto bottom = e.rect(nullptr, "bottom", 100, 100);
    below.listenTouch(*bottom);
    auto cover = e.rt.newImage(nullptr, "cover.png", 200, 200);  // no handler of any kind
    cover->setPosition(100, 100);

    e.touchAt(100, 100);
    EXPECT_EQ(below.phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));

    auto top = e.rect(nullptr, "top", 100, 100);
    above.listenTouch(*top);
    below.phases.clear();
    e.touchAt(100, 100);
    EXPECT_EQ(above.phases.size(), 2u);
    EXPECT_TRUE(below.phases.empty());

    // Outside the top one's bounds the touch reaches nothing there.
    e.touchAt(300, 300);
    EXPECT_EQ(above.phases.size(), 2u);
    EXPECT_TRUE(below.phases.empty());
}

TEST(Touches, OpacityZeroIsUntouchableAndAGroupAtZeroHidesItsMembers) {
    Engine e;
    Recorder below, hidden, member;
    auto bottom = e.rect(nullptr, "bottom", 100, 100);
    below.listenTouch(*bottom);
    auto ghost = e.rect(nullptr, "ghost", 100, 100);
    hidden.listenTouch(*ghost);
    ghost->setOpacity(0);

    e.touchAt(100, 100);
    EXPECT_TRUE(hidden.phases.empty());
    EXPECT_EQ(below.phases.size(), 2u);
    EXPECT_FALSE(ghost->visibleOnStage());

    auto g = e.rt.newGroup();
    auto inside = e.rect(g.get(), "inside", 100, 100);
    member.listenTouch(*inside);
    g->setOpacity(0);
    e.touchAt(100, 100);
    EXPECT_TRUE(member.phases.empty());
    EXPECT_EQ(below.phases.size(), 4u);
    EXPECT_FALSE(inside->visibleOnStage());

    g->setOpacity(0.01);
    e.touchAt(100, 100);
    EXPECT_EQ(member.phases.size(), 2u);
    EXPECT_TRUE(inside->visibleOnStage());
}

TEST(Touches, ButtonPressesOnDownReleasesOnUpOverItAndShowsItsPressedFaceBetween) {
    Engine e;
    int presses = 0, releases = 0;
    engine::ButtonSpec spec;
    spec.normalFile = "b.png";
    spec.pressedFile = "b2.png";
    spec.width = 60;
    spec.height = 30;
    spec.onPress = [&] { ++presses; };
    spec.onRelease = [&] { ++releases; };
    auto b = e.rt.newButton(nullptr, spec);
    b->setPosition(100, 100);

    e.down(100, 100);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(b->face(), "b2.png");
    e.finger(TouchPhase::Moved, 300, 300);  // slides off: normal face
    EXPECT_EQ(b->face(), "b.png");
    e.finger(TouchPhase::Moved, 110, 105);  // and back on
    EXPECT_EQ(b->face(), "b2.png");
    e.up(110, 105);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(b->face(), "b.png");

    // Lifted somewhere else: pressed, never released.
    e.down(100, 100);
    e.up(300, 300);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(b->pressed());

    // A finger that goes down elsewhere and is lifted over the button releases nothing.
    e.down(300, 300);
    e.up(100, 100);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 1);
}

TEST(Touches, AButtonHiddenByItsOwnPressIsNotReleased) {
    Engine e;
    int releases = 0;
    engine::ButtonSpec spec;
    spec.normalFile = "tile.png";
    spec.pressedFile = "tile.png";
    spec.width = spec.height = 40;
    std::shared_ptr<engine::Button> b;
    spec.onPress = [&] { b->setOpacity(0); };
    spec.onRelease = [&] { ++releases; };
    b = e.rt.newButton(nullptr, spec);
    b->setPosition(100, 100);
    e.touchAt(100, 100);
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(b->pressed());
}

TEST(Touches, TapAndTouchAreSeparateKinds) {
    // Above the tap target lies something that takes the finger but no taps; it gets its own
    // kind of touch, and the tap target beneath still gets its tap.
    struct Case {
        const char* above;
        bool button;
        std::vector<std::string> aboveGets;
    };
    const Case cases[] = {
        {"a touch listener", false, {"began", "moved", "ended"}},
        {"a button", true, {"press", "release"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        Engine e;
        Recorder tapper;
        auto tapTarget = e.rect(nullptr, "tapTarget", 100, 100);
        tapper.listenTap(*tapTarget);
        std::vector<std::string> got;
        if (c.button) {
            engine::ButtonSpec spec;
            spec.normalFile = spec.pressedFile = "b.png";
            spec.width = spec.height = 40;
            spec.onPress = [&] { got.push_back("press"); };
            spec.onRelease = [&] { got.push_back("release"); };
            e.rt.newButton(nullptr, spec)->setPosition(100, 100);
        } else {
            e.rect(nullptr, "touchTarget", 100, 100)->onTouch = [&](const engine::TouchEvent& ev) {
                const char* names[] = {"began", "moved", "ended", "cancelled"};
                got.push_back(names[static_cast<int>(ev.phase)]);
            };
        }

        // The tap completes once, when the finger is lifted.
        e.down(100, 100);
        EXPECT_EQ(tapper.taps, 0);
        e.finger(TouchPhase::Moved, 102, 101);
        e.up(102, 101);
        EXPECT_EQ(got, c.aboveGets);
        EXPECT_EQ(tapper.taps, 1);

        // A drag is no tap, and neither is a cancelled touch.
        e.down(90, 90);
        e.up(115, 115);
        e.down(100, 100);
        e.finger(TouchPhase::Cancelled, 100, 100);
        EXPECT_EQ(tapper.taps, 1);
        if (!c.button) {
            EXPECT_EQ(got.back(), "cancelled");
        }
    }
}

TEST(RemovedHandles, EveryLaterCallDoesNothing) {
    Engine e;
    Recorder below, removedOne;
    auto bottom = e.rect(nullptr, "bottom", 100, 100);
    below.listenTouch(*bottom);
    auto g = e.rt.newGroup();
    auto r = e.rect(g.get(), "r", 100, 100);
    removedOne.listenTouch(*r);
    auto label = e.rt.newText(g.get(), "before", {"KeepCalm-Medium", 14, 0});
    int completions = 0;
    e.rt.transition(r, {{engine::Prop::Opacity, 0}}, 500, [&] { ++completions; });

    g->removeSelf();
    EXPECT_TRUE(r->removed());
    EXPECT_TRUE(label->removed());
    EXPECT_TRUE(g->members().empty());

    // A timer made by the scene that outlived it works on dead handles only.
    e.rt.after(100, [r, label, g] {
        r->setPosition(5, 5);
        r->setOpacity(0.5);
        label->setText("after");
        g->insert(r);
        r->removeSelf();
    });
    e.rt.transition(r, {{engine::Prop::X, 300}}, 100, [&] { ++completions; });
    e.rt.advance(1000);

    EXPECT_EQ(completions, 0);
    EXPECT_DOUBLE_EQ(r->x(), 100);
    EXPECT_EQ(label->text(), "before");
    EXPECT_TRUE(g->members().empty());
    EXPECT_EQ(r->parent(), nullptr);

    // Its place on the stage is free: a touch reaches what lay beneath.
    e.touchAt(100, 100);
    EXPECT_TRUE(removedOne.phases.empty());
    EXPECT_EQ(below.phases.size(), 2u);

    // Inserting a removed object anywhere does nothing either.
    auto fresh = e.rt.newGroup();
    fresh->insert(r);
    EXPECT_TRUE(fresh->members().empty());
}

TEST(RemovedHandles, RemovingAButtonFreesWhatItsHandlersHold) {
    // A scene's handlers often hold the scene, which holds its buttons; removal breaks the cycle.
    Engine e;
    struct Screen {
        std::shared_ptr<engine::Button> button;
    };
    auto screen = std::make_shared<Screen>();
    std::weak_ptr<Screen> weak = screen;
    engine::ButtonSpec spec;
    spec.normalFile = spec.pressedFile = "b.png";
    spec.width = spec.height = 20;
    spec.onPress = [screen] { screen->button->setOpacity(0.5); };
    spec.onRelease = [screen] { screen->button->setOpacity(1); };
    screen->button = e.rt.newButton(nullptr, spec);
    spec = {};
    screen->button->removeSelf();
    screen.reset();
    EXPECT_TRUE(weak.expired());
}
