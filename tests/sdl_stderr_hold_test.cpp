// Holding back what libraries write to standard error while the game's own lines go out.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "platform/sdl/stderr_hold.hpp"

namespace {

// What reaches descriptor 2 while held is given back; the game's own lines go out at once, to
// the terminal or to whoever listens to the log.
TEST(StderrHold, KeepsWhatLibrariesWriteAndLetsTheGamesLinesThrough) {
    auto noise = [](const char* text) { ASSERT_GT(::write(2, text, std::strlen(text)), 0); };
    testing::internal::CaptureStderr();
    std::string held;
    {
        sdlfront::StderrHold hold;
        noise("library noise 1\n");
        engine::logLine("the game's line");
        std::thread other([] { engine::logLine("a line from another thread"); });
        other.join();
        noise("library noise 2\n");
        held = hold.release();
        EXPECT_EQ(hold.release(), "");
        noise("after\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "galdren-quiz: the game's line\ngaldren-quiz: a line from another thread\nafter\n");
    EXPECT_EQ(held, "library noise 1\nlibrary noise 2\n");

    engine::LogCapture log;
    testing::internal::CaptureStderr();
    {
        sdlfront::StderrHold hold;
        engine::logLine("to the listener");
        noise("dropped\n");
    }
    engine::logLine("after the hold");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"to the listener", "after the hold"}));
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
