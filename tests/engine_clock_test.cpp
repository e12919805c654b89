// The clock under the times a window really gives it: fractional starts, durations and frame
// steps, steps that land exactly on an end worked out in doubles, and times no window should give.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/log.hpp"
#include "engine_fixture.hpp"

using engine::Prop;
using engine::Runtime;
using engine_testing::Engine;

namespace {

// The clock keeps whole nanoseconds: a moment given in ms may land half of one either side.
constexpr double kHalfTick = 0.5e-6 + 1e-9;

// One timer or transition and what it did.
struct Item {
    double due = 0;  // when it was made, plus its delay or duration, in ms
    int ends = 0;
    double endedAt = -1;
    std::shared_ptr<engine::Rect> moved;  // a transition's object
    double target = 0;
    bool valueAtEnd = true;  // a transition's object stood at its target when it completed
};

}  // namespace

TEST(Clock, EveryTimerAndTransitionEndsOnceAtItsMomentHoweverTheClockIsStepped) {
    std::mt19937_64 rng(20261226);
    auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Delays and durations as the game and a window produce them: fractional, tiny, none, whole
    // frames, and sums that do not come out round.
    auto span = [&]() -> double {
        switch (pick(6)) {
            case 0:
                return uniform(0, 1000);
            case 1:
                return uniform(0, 1e-3);
            case 2:
                return 0;
            case 3:
                return (1 + pick(30)) * Runtime::kFrameMs;
            case 4:
                return 0.1 * pick(50) + 0.2 * pick(50);
            default:
                return uniform(100, 3000);
        }
    };
    int itemsSeen = 0;
    for (int run = 0; run < 120; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Engine e;
        std::vector<double> frames;
        e.rt.addFrameListener([&] { frames.push_back(e.rt.now()); });
        std::vector<std::unique_ptr<Item>> items;
        // Each run steps the clock its own way: real frames, jittery frames, or anything.
        const int style = run % 3;
        auto frameStep = [&] {
            if (style == 0) return Runtime::kFrameMs;
            if (style == 1) return Runtime::kFrameMs * uniform(0.5, 1.5);
            return uniform(0, 60);
        };
        e.rt.advance(uniform(0, 5000));  // a fractional start, like 1738.1869249999993

        for (int s = 0; s < 80; ++s) {
            for (int n = pick(3); n > 0; --n) {
                auto item = std::make_unique<Item>();
                Item* it = item.get();
                double length = span();
                it->due = e.rt.now() + length;
                if (pick(2) == 0) {
                    e.rt.after(length, [it, &e] {
                        ++it->ends;
                        it->endedAt = e.rt.now();
                    });
                } else {
                    it->moved = e.rect(nullptr, "moved", 0, 0);
                    it->target = uniform(-500, 500);
                    auto easing = static_cast<engine::Easing>(pick(3));
                    e.rt.transition(
                        it->moved, {{Prop::X, it->target}}, length,
                        [it, &e] {
                            ++it->ends;
                            it->endedAt = e.rt.now();
                            it->valueAtEnd = it->moved->x() == it->target;
                        },
                        easing);
                }
                items.push_back(std::move(item));
            }
            // Now and then the clock is brought exactly to an end worked out in doubles, as a
            // driver script or a window's frame may happen to do.
            double step = frameStep();
            if (pick(4) == 0 && !items.empty()) {
                const Item& aim = *items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
                if (aim.due >= e.rt.now()) step = aim.due - e.rt.now();
            }
            e.rt.advance(step);

            const double now = e.rt.now();
            for (const auto& it : items) {
                ASSERT_LE(it->ends, 1) << "due " << it->due;
                if (it->due <= now - kHalfTick) {
                    ASSERT_EQ(it->ends, 1) << "due " << it->due << ", now " << now;
                }
                if (it->ends == 1) {
                    ASSERT_NEAR(it->endedAt, it->due, kHalfTick);
                    ASSERT_TRUE(it->valueAtEnd) << "due " << it->due;
                }
            }
            // Frame k at k sixtieths of a second, every one of them up to now and none beyond.
            for (size_t k = 0; k < frames.size(); ++k) {
                ASSERT_NEAR(frames[k], (k + 1) * Runtime::kFrameMs, kHalfTick);
            }
            ASSERT_LE(static_cast<double>(frames.size()) * Runtime::kFrameMs, now + kHalfTick);
            ASSERT_GT(static_cast<double>(frames.size() + 1) * Runtime::kFrameMs, now - kHalfTick);
        }
        e.rt.advance(4000);  // past every end
        for (const auto& it : items) ASSERT_EQ(it->ends, 1) << "due " << it->due;
        EXPECT_LT(e.rt.msUntilNextEvent(), 0);
        itemsSeen += static_cast<int>(items.size());
    }
    EXPECT_GT(itemsSeen, 5000);
}

TEST(Clock, AnyStepReturnsAndMovesTheClockSanely) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double day = Runtime::kLongestAdvanceMs;
    struct Case {
        double ms;
        double moved;  // how far the clock goes
        bool logged;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0, true},
        {-1, 0, false},
        {-inf, 0, false},
        {0, 0, false},
        {1e-300, 0, false},
        {2.5e-6, 3e-6, false},  // to the nearest nanosecond
        {1e300, day, true},
        {inf, day, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        Engine e;
        e.rt.advance(12.345);
        int fired = 0;
        e.rt.after(0, [&] { ++fired; });  // every step runs at least the moment it starts at
        engine::LogCapture log;
        e.rt.advance(c.ms);
        EXPECT_NEAR(e.rt.now(), 12.345 + c.moved, 1e-9);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
    }
}

TEST(Clock, HostileDelaysAndDurationsEndOnceOrNever) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ms;
        bool endsAtOnce;  // false: not within a minute, nor for ages
    };
    const Case cases[] = {{nan, true}, {-5, true}, {-inf, true}, {1e300, false}, {inf, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        Engine e;
        e.rt.advance(7.25);
        auto r = e.rect(nullptr, "r", 0, 0);
        std::vector<double> timerAt, transitionAt;
        e.rt.after(c.ms, [&] { timerAt.push_back(e.rt.now()); });
        e.rt.transition(r, {{Prop::X, 10}}, c.ms, [&] { transitionAt.push_back(e.rt.now()); });
        e.rt.advance(0);
        const std::vector<double> atOnce{7.25};
        EXPECT_EQ(timerAt, c.endsAtOnce ? atOnce : std::vector<double>{});
        EXPECT_EQ(transitionAt, c.endsAtOnce ? atOnce : std::vector<double>{});
        e.rt.advance(60'000);
        EXPECT_EQ(timerAt.size(), c.endsAtOnce ? 1u : 0u);
        EXPECT_EQ(transitionAt.size(), c.endsAtOnce ? 1u : 0u);
        if (c.endsAtOnce) {
            EXPECT_LT(e.rt.msUntilNextEvent(), 0);
        } else {
            EXPECT_GT(e.rt.msUntilNextEvent(), 1e12);  // far off, and still waiting
        }
    }
}

TEST(Clock, MsUntilNextEventIsTheEarliestTimerOrTransitionEnd) {
    struct Case {
        const char* what;
        double timerMs, transitionMs;  // made at 100.5 ms; negative: none made
        bool dueNow;                   // and a timer for now made just before asking
        double want;                   // asked at 120.75 ms
    };
    const Case cases[] = {
        {"nothing waiting", -1, -1, false, -1},
        {"a timer", 250, -1, false, 250 - 20.25},
        {"a transition", -1, 300.25, false, 300.25 - 20.25},
        {"the earlier of both", 250, 120, false, 120 - 20.25},
        {"one due at once", 250, -1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        e.rt.advance(100.5);
        auto r = e.rect(nullptr, "r", 0, 0);
        if (c.timerMs >= 0) e.rt.after(c.timerMs, [] {});
        if (c.transitionMs >= 0) e.rt.transition(r, {{Prop::X, 1}}, c.transitionMs);
        e.rt.advance(20.25);
        if (c.dueNow) e.rt.after(0, [] {});
        if (c.want < 0) {
            EXPECT_LT(e.rt.msUntilNextEvent(), 0);
        } else {
            EXPECT_NEAR(e.rt.msUntilNextEvent(), c.want, kHalfTick);
        }
    }
}
