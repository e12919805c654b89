// From SDL's events to what the game gets: the touch phases of mouse and fingers, and the
// system events of the window's focus and minimising.
#ifdef GALDREN_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/input_mapper.hpp"
#include "platform/sdl/lifecycle.hpp"

namespace {

using engine::SystemEventType;
using engine::TouchPhase;

// The event starts zeroed, so fields a test does not set hold 0 rather than stray bytes. The
// defaults describe a left button on an ordinary mouse; passing SDL_TOUCH_MOUSEID as which marks
// the event as one SDL made from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, unlike the whole window
// coordinates of the mouse events above.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// x and y are compared only when a phase is expected, so steps that make no touch leave them out.
struct Step {
    SDL_Event event;
    std::optional<TouchPhase> phase;  // none: the event makes no touch
    double x = 0, y = 0;
};

// Feeds the steps in order to one mapper, so what each step gives depends on the touch the earlier
// ones left in progress. A failed ASSERT leaves this function only; the calling test carries on
// after it.
void play(sdlfront::InputMapper& in, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        auto got = in.map(steps[i].event);
        // Presence must agree before the phase is read: past this check, a touch in got means
        // steps[i].phase can be dereferenced.
        ASSERT_EQ(got.has_value(), steps[i].phase.has_value());
        if (!got) continue;
        EXPECT_EQ(got->phase, *steps[i].phase);
        EXPECT_DOUBLE_EQ(got->x, steps[i].x);
        EXPECT_DOUBLE_EQ(got->y, steps[i].y);
    }
}

TEST(InputMapper, TheLeftMouseButtonMakesATouchThatMovesOnlyWhileItIsDown) {
    sdlfront::InputMapper in;
    in.setSizes(320, 480, 320, 480);
    play(in, {
                 {mouseMove(10, 10), std::nullopt},
                 {mouseButton(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT), std::nullopt},
                 {mouseButton(SDL_MOUSEBUTTONDOWN, 20, 30), TouchPhase::Began, 20, 30},
                 {mouseMove(25, 35), TouchPhase::Moved, 25, 35},
                 {mouseButton(SDL_MOUSEBUTTONUP, 26, 36), TouchPhase::Ended, 26, 36},
                 {mouseMove(40, 40), std::nullopt},
                 {mouseButton(SDL_MOUSEBUTTONUP, 40, 40), std::nullopt},
             });
}

TEST(InputMapper, FingersGiveTheirOwnTouchAndTheMouseCopiesOfThemAreDropped) {
    sdlfront::InputMapper in;
    in.setSizes(320, 480, 640, 960);
    // Finger fractions scale by the second pair of sizes: 0.5 of 640 is 320 and 0.25 of 960 is
    // 240. The mouse copy at 160, 120 doubles to that same point, so letting it through would
    // begin the touch twice. Finger 7 holds the touch until it lifts, and finger 8 lifting
    // afterwards ends nothing.
    play(in,
         {
             {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), TouchPhase::Began, 320, 240},
             {mouseButton(SDL_MOUSEBUTTONDOWN, 160, 120, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
              std::nullopt},
             {finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), std::nullopt},  // a second finger
             {finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), std::nullopt},
             {finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f), TouchPhase::Moved, 480, 480},
             {mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), std::nullopt},  // the mouse waits its turn
             {finger(SDL_FINGERUP, 7, 0.75f, 0.5f), TouchPhase::Ended, 480, 480},
             {finger(SDL_FINGERUP, 8, 0.2f, 0.2f), std::nullopt},
         });
}

TEST(InputMapper, MouseCoordinatesFollowADenserDrawable) {
    sdlfront::InputMapper in;
    in.setSizes(320, 480, 640, 960);
    // The second pair of sizes is twice the first, so 100, 200 in the window becomes 200, 400.
    play(in, {{mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), TouchPhase::Began, 200, 400}});
}

TEST(InputMapper, CancelEndsTheTouchInProgressAtItsLastPoint) {
    sdlfront::InputMapper in;
    in.setSizes(320, 480, 320, 480);
    // With no touch in progress there is nothing to cancel, and the result is empty.
    EXPECT_FALSE(in.cancel());
    in.map(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    in.map(mouseMove(12, 14));
    // cancel takes no position, so the expected 12, 14 can come only from the last move, not from
    // the press at 10, 10.
    auto c = in.cancel();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->phase, TouchPhase::Cancelled);
    EXPECT_DOUBLE_EQ(c->x, 12);
    EXPECT_DOUBLE_EQ(c->y, 14);
    EXPECT_FALSE(in.down());
    // The button's real release still arrives after a cancel; it must not end the same touch a
    // second time.
    EXPECT_FALSE(in.map(mouseButton(SDL_MOUSEBUTTONUP, 12, 14)));
}

TEST(InputMapper, EnterAndEscapeArePressesAndNoOtherKeyIs) {
    struct Case {
        Uint32 type;
        SDL_Keycode sym;
        Uint8 repeat;
        std::optional<engine::Key> key;
    };
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_RETURN, 0, engine::Key::Enter},
        {SDL_KEYDOWN, SDLK_KP_ENTER, 0, engine::Key::Enter},
        {SDL_KEYDOWN, SDLK_ESCAPE, 0, engine::Key::Escape},
        {SDL_KEYDOWN, SDLK_RETURN, 1, std::nullopt},  // held: a repeat is no new press
        {SDL_KEYUP, SDLK_ESCAPE, 0, std::nullopt},
        {SDL_KEYDOWN, SDLK_SPACE, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + (c.type == SDL_KEYUP ? " up" : " down"));
        SDL_Event e{};
        e.type = c.type;
        e.key.keysym.sym = c.sym;
        e.key.repeat = c.repeat;
        // key is called without a mapper object, so its answer cannot depend on a touch in
        // progress.
        EXPECT_EQ(sdlfront::InputMapper::key(e), c.key);
        sdlfront::InputMapper in;
        EXPECT_FALSE(in.map(e)) << "a key makes no touch";
    }
}

TEST(Lifecycle, FocusAndMinimisingSuspendAndResumeOnceEach) {
    struct Case {
        std::vector<int> events;
        std::vector<SystemEventType> sent;
    };
    const auto S = SystemEventType::ApplicationSuspend, R = SystemEventType::ApplicationResume;
    // Losing focus and being minimised overlap, yet give one suspend and one resume between them.
    // The second case accepts the resume at either of its last two events, since only the order of
    // what was sent is compared. The fourth shows that gaining focus without an earlier suspend
    // sends nothing.
    const Case cases[] = {
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {S, R}},
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         {S, R}},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED}, {S}},  // still minimised
        {{SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_MOVED}, {}},
        {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, {S, R}},
    };
    for (const Case& c : cases) {
        // A new Lifecycle for each case, because the third one ends suspended and would otherwise
        // affect the next.
        sdlfront::Lifecycle life;
        std::vector<SystemEventType> sent;
        for (int e : c.events) {
            if (auto t = life.onWindowEvent(e)) sent.push_back(*t);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
