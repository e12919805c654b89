// The system browser: only a web address starts the opener, as one argument with nothing in it
// interpreted; its output goes nowhere, a failure is one line, and one runs at a time.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "platform/sdl/system_browser.hpp"
#include "support/harness.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::readFile;
using testing_support::TempDir;

// An opener that writes the arguments it got, one a line, into $OPENER_LOG.
class Opener : public ::testing::Test {
  protected:
    void SetUp() override {
        script = dir.path + "/opener";
        log = dir.path + "/args.txt";
        // The first line logged is the argument count, then one argument a line. The script writes
        // to a .part file and renames it, so a poll that sees the log exist finds it whole, not
        // half written.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$OPENER_LOG.part\"\n"
                                 "mv \"$OPENER_LOG.part\" \"$OPENER_LOG\"\n";
        chmod(script.c_str(), 0755);
        // Set before any test opens an address: the script learns where to write only from the
        // environment it inherits.
        setenv("OPENER_LOG", log.c_str(), 1);
    }
    void TearDown() override { unsetenv("OPENER_LOG"); }
    // Polls for up to 250 x 20 ms, 5 seconds, because the opener runs on its own after open()
    // returns. If the time runs out the file is read anyway, and the caller's comparison fails.
    std::string waitForLog() {
        for (int i = 0; i < 250 && !fs::exists(log); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return readFile(log);
    }
    TempDir dir;
    std::string script, log;
};

TEST_F(Opener, GetsTheAddressAsOneArgumentWithNothingInItInterpreted) {
    // Run through a shell, the $(touch...) part would create "owned" in the test's folder. ${IFS}
    // stands in for the space there, since an address with a real space is refused.
    const std::string address =
        "https://example.org/p?q=1&r=$(touch${IFS}" + dir.path + "/owned);x=`id`|y'\"*";
    sdlfront::SystemBrowser browser(script);
    browser.open(address);
    // The leading 1 is the argument count: nothing split the address in two.
    EXPECT_EQ(waitForLog(), "1\n" + address + "\n");
    EXPECT_FALSE(fs::exists(dir.path + "/owned"));
}

TEST_F(Opener, IsNotStartedForAnythingButAWebAddress) {
    sdlfront::SystemBrowser browser(script);
    testing::internal::CaptureStderr();
    // Other schemes, an option, addresses with no host, ones holding a space or a newline, and one
    // with no scheme.
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "--help", "ftp://example.org", "https://",
          "https:///path", "https://example.org/a b", "https://example.org/\nsecond",
          "example.org"}) {
        browser.open(refused);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("only http and https"), std::string::npos);
    // A start that must not happen can only be given time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(log));
    // The scheme matches in capitals too, and the address is passed on unchanged. This also proves
    // the script works, so the missing log above means refusal and not a broken opener.
    browser.open("HTTP://example.org/");
    EXPECT_EQ(waitForLog(), "1\nHTTP://example.org/\n");
}

TEST_F(Opener, ItsOwnOutputGoesNowhereAndAFailureIsOneLoggedLine) {
    const std::string noisy = dir.path + "/noisy";
    // A run that fails and one that succeeds: only the failure is told, once.
    for (const std::string address : {"https://example.org/fails", "https://example.org/ok"}) {
        SCOPED_TRACE(address);
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run.
        std::ofstream(noisy) << "#!/bin/sh\necho opener-noise-out\necho opener-noise-err >&2\n"
                             << (address.ends_with("fails") ? "exit 3\n" : "exit 0\n");
        chmod(noisy.c_str(), 0755);
        sdlfront::SystemBrowser browser(noisy);
        // This log hides the fixture's path of the same name; it collects the game's lines, which
        // therefore stay out of the captured stderr.
        engine::LogCapture log;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        browser.open(address);
        // reap() never waits: poll it the way the window's loop does.
        for (int i = 0; i < 250 && browser.running() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            browser.reap();
        }
        // Read only once the opener has ended or the wait has run out, so noise it let through
        // would be in here.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("opener-noise"), std::string::npos) << out;
        EXPECT_EQ(err.find("opener-noise"), std::string::npos) << err;
        if (address.ends_with("fails")) {
            // ASSERT, because the checks below index the first line.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(address), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find("exit status 3"), std::string::npos) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(Opener, OneRunsAtATimeAndClicksMeanwhileAreDroppedWithOneLine) {
    // An opener that notes each start, then stays until the test lets it go (as one that waits
    // for the browser it started does).
    const std::string slow = dir.path + "/slow", starts = dir.path + "/starts.txt",
                      release = dir.path + "/release";
    // Each start appends its address. The loop gives up after 500 sleeps of 0.02 s, about 10
    // seconds, even if the release file never comes.
    std::ofstream(slow) << "#!/bin/sh\necho \"$1\" >> '" << starts << "'\n"
                        << "i=0; while [ ! -e '" << release << "' ] && [ $i -lt 500 ]; do\n"
                        << "  sleep 0.02; i=$((i+1)); done\n";
    chmod(slow.c_str(), 0755);
    // Creating the file is the whole signal, so opening a stream and dropping it is enough. The
    // folder belongs to the fixture and still exists when this destructor runs.
    struct Release {
        std::string file;
        ~Release() { std::ofstream{file}; }  // a failed check leaves no opener waiting
    } letGo{release};
    auto startsSoFar = [&] {
        std::istringstream in(readFile(starts));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    // The condition is asked once more after the loop, so it must bear being called again after it
    // has held; some callers reap inside it.
    auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 250 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    };

    sdlfront::SystemBrowser browser(slow);
    engine::LogCapture log;
    const auto before = std::chrono::steady_clock::now();
    // The first address starts the opener, which is still waiting while the other 99 arrive.
    for (int i = 0; i < 100; ++i) {
        browser.open("https://example.org/" + std::to_string(i));
        browser.reap();
    }
    // The game never waited for the opener.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(browser.running(), 1u);
    ASSERT_TRUE(waitFor([&] { return !startsSoFar().empty(); }));
    // Time for a wrongly started second opener to write its line.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(startsSoFar(), std::vector<std::string>{"https://example.org/0"});
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_NE(log.lines()[0].find("still opening https://example.org/0"), std::string::npos)
        << log.lines()[0];

    // Once it has ended, the next click opens again.
    std::ofstream{release};
    EXPECT_TRUE(waitFor([&] {
        browser.reap();
        return browser.running() == 0;
    }));
    // With the file gone, the next opener stays running as the first did.
    fs::remove(release);
    browser.open("https://example.org/again");
    // Two starts in all, /0 and /again: the dropped clicks were not queued for later.
    EXPECT_TRUE(waitFor([&] { return startsSoFar().size() == 2; }));
    EXPECT_EQ(startsSoFar().back(), "https://example.org/again");
    // Still the one line from before: neither a normal end nor the new start adds another.
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    // Lets the second opener go, so none is left running when the test ends.
    std::ofstream{release};
    EXPECT_TRUE(waitFor([&] {
        browser.reap();
        return browser.running() == 0;
    }));
}

TEST_F(Opener, AMissingOpenerIsReportedAndStopsNothing) {
    sdlfront::SystemBrowser browser(dir.path + "/no-such-opener");
    testing::internal::CaptureStderr();
    browser.open("https://example.org/");
    // The capture ends right after open(), without polling, so the failure must be reported before
    // open() returns.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot start"), std::string::npos);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
