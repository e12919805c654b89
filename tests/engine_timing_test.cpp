// The virtual clock: transitions, one-shot timers and frames.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

using engine::Prop;
using engine_testing::Engine;

TEST(Transitions, ReachTheirTargetAndCompleteOnceAtTheirEnd) {
    Engine e;
    auto r = e.rect(nullptr, "r", 0, 0);
    std::vector<double> completedAt;
    // Both properties move linearly: halfway through the 500 ms, x is 50 on its way from 0 to 100,
    // and opacity is 0.5.
    e.rt.transition(r, {{Prop::X, 100}, {Prop::Opacity, 0}}, 500,
                    [&] { completedAt.push_back(e.rt.now()); });
    e.rt.advance(250);
    EXPECT_NEAR(r->x(), 50, 1e-9);
    EXPECT_NEAR(r->opacity(), 0.5, 1e-9);
    EXPECT_TRUE(completedAt.empty());
    e.rt.advance(1000);
    // The clock goes on to 1250 in one call, yet the completion sees 500: time stops at each due
    // moment while its callbacks run. The single entry also shows that it ran once.
    EXPECT_EQ(completedAt, std::vector<double>{500});
    EXPECT_DOUBLE_EQ(r->x(), 100);
    EXPECT_DOUBLE_EQ(r->opacity(), 0);
}

TEST(Transitions, ADirectSetOrANewerTransitionTakesThatPropertyOverFromARunningOne) {
    struct Case {
        const char* what;
        std::vector<engine::Target> targets;
        bool newer;      // taken over by a newer transition rather than set directly
        bool completes;  // the older one's completion runs
    };
    const Case cases[] = {
        {"the only property set directly: cancelled, no completion",
         {{Prop::Opacity, 0}},
         false,
         false},
        {"one of two set directly: the other runs on and completes",
         {{Prop::Opacity, 0}, {Prop::Rotation, 90}},
         false,
         true},
        {"the only property taken by a newer transition: no completion",
         {{Prop::Opacity, 0}},
         true,
         false},
        {"one of two taken by a newer transition: the other runs on and completes",
         {{Prop::Opacity, 0}, {Prop::Rotation, 90}},
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        auto r = e.rect(nullptr, "r", 0, 0);
        int completions = 0, newerCompletions = 0;
        // The older transition would run until 400; the takeover comes at 100, while opacity is
        // still on its way to 0.
        e.rt.transition(r, c.targets, 400, [&] { ++completions; });
        e.rt.advance(100);
        if (c.newer) {
            // It ends at 150.5, well before the older one would at 400. If the older one still
            // wrote opacity, the final value would be 0, not 0.8.
            e.rt.transition(r, {{Prop::Opacity, 0.8}}, 50.5, [&] { ++newerCompletions; });
        } else {
            r->setOpacity(0.8);
        }
        e.rt.advance(1000);
        EXPECT_DOUBLE_EQ(r->opacity(), 0.8);
        EXPECT_EQ(completions, c.completes ? 1 : 0);
        EXPECT_EQ(newerCompletions, c.newer ? 1 : 0);
        if (c.targets.size() > 1) {
            EXPECT_DOUBLE_EQ(r->rotation(), 90);
        }
    }
}

TEST(Transitions, ACompletionOnlyTransitionCompletesAfterItsTime) {
    Engine e;
    auto r = e.rect(nullptr, "r", 0, 0);
    std::vector<double> completedAt;
    // With no targets there is nothing to animate, but the completion still waits the full 300 ms.
    e.rt.transition(r, {}, 300, [&] { completedAt.push_back(e.rt.now()); });
    e.rt.advance(1000);
    EXPECT_EQ(completedAt, std::vector<double>{300});
}

TEST(Transitions, RemovingTheObjectEndsItsTransitionSilently) {
    Engine e;
    auto r = e.rect(nullptr, "r", 0, 0);
    int completions = 0;
    e.rt.transition(r, {{Prop::X, 100}}, 400, [&] { ++completions; });
    e.rt.advance(100);
    // The position at removal is kept, to show that the later 1000 ms no longer move the object.
    double x = r->x();
    r->removeSelf();
    e.rt.advance(1000);
    EXPECT_EQ(completions, 0);
    EXPECT_DOUBLE_EQ(r->x(), x);
}

TEST(Timers, FireAtTheirExactDueTimeInDueThenCreationOrder) {
    Engine e;
    std::vector<std::pair<std::string, double>> fired;
    // The name is captured by value because the callback runs long after this call has returned;
    // the list and the engine are locals that outlast the timers' firing.
    auto log = [&](std::string name) {
        return [&fired, &e, name] { fired.emplace_back(name, e.rt.now()); };
    };
    e.rt.after(100, log("a100"));
    e.rt.after(1000.0 / 3, log("third"));
    e.rt.after(40, log("b40"));
    // Only b40 fires here. At 60, a delay of 40 comes due at 100, the same moment as a100.
    e.rt.advance(60);
    // Made later for the same moment as a100: after it.
    e.rt.after(40, log("c100"));
    e.rt.after(40, [&] {
        fired.emplace_back("d100", e.rt.now());
        e.rt.after(0, log("e100"));  // made while firing, for now: still this moment, last
    });
    // Due at 70, inside the next advance, so only the cancellation keeps it from firing.
    auto cancelled = e.rt.after(10, log("never"));
    e.rt.cancelTimer(cancelled);

    // This brings the clock to 333, just short of the third of a second, so that timer must still
    // be waiting; the next millisecond passes it.
    e.rt.advance(333 - 60);
    ASSERT_EQ(fired.size(), 5u);
    e.rt.advance(1);
    const std::vector<std::pair<std::string, double>> want = {
        {"b40", 40},   {"a100", 100}, {"c100", 100},
        {"d100", 100}, {"e100", 100}, {"third", 333.333333},  // to the nanosecond
    };
    EXPECT_EQ(fired, want);
}

TEST(Frames, RunEverySixtiethOfASecondHoweverTheClockIsAdvanced) {
    // The steps cover one leap over all frames, sizes that do not divide a frame evenly, one
    // slightly shorter than a frame, and one of exactly three frames.
    for (double chunk : {1000.0, 7.0, 16.0, 50.0}) {
        SCOPED_TRACE(chunk);
        Engine e;
        std::vector<double> at;
        auto id = e.rt.addFrameListener([&] { at.push_back(e.rt.now()); });
        // The last step is cut to end at 1000: with 7 ms steps, 142 of them reach 994 and the last
        // is 6. The 1e-9 stops rounding from adding another step.
        for (double t = 0; t < 1000 - 1e-9; t += chunk) e.rt.advance(std::min(chunk, 1000 - t));
        ASSERT_EQ(at.size(), 60u);
        // The first frame comes at about 16.667 ms, not at 0, and the sixtieth at 1000. Half a
        // nanosecond of tolerance allows for times rounded to the nanosecond, and errors must not
        // add up over the frames.
        for (size_t k = 0; k < at.size(); ++k) EXPECT_NEAR(at[k], (k + 1) * 1000.0 / 60, 0.5e-6);
        e.rt.removeFrameListener(id);
        e.rt.advance(100);
        EXPECT_EQ(at.size(), 60u);
    }
}

TEST(Frames, AMomentRunsTimersThenTransitionsThenFrames) {
    Engine e;
    std::vector<std::string> order;
    auto r = e.rect(nullptr, "r", 100, 100);
    // 50 ms is the third frame.
    e.rt.addFrameListener([&] {
        // The frames at about 16.7 and 33.3 ms are left out, so only the one sharing its moment
        // with the timer and the transition is logged.
        if (e.rt.now() >= 50 - 1e-9) order.push_back("frame");
    });
    e.rt.transition(r, {{Prop::X, 110}}, 50, [&] { order.push_back("transition"); });
    // The three are registered in the reverse of the expected order, so the result cannot come
    // from registration order.
    e.rt.after(50, [&] { order.push_back("timer"); });
    e.rt.advance(50);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "transition", "frame"}));
}
