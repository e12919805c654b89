// The other desktop services: the local leaderboard, the system browser, sound without a device
// and the random numbers.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "engine/log.hpp"
#include "platform/sdl/local_leaderboard.hpp"
#include "platform/sdl/mixer_audio.hpp"
#include "platform/sdl/seeded_random.hpp"
#include "platform/sdl/stderr_hold.hpp"
#include "platform/sdl/system_browser.hpp"
#include "platform/sdl/voice_mixer.hpp"
#include "support/harness.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::readFile;

// Exercises the desktop services against real files, child processes and SDL audio drivers, and
// checks what they leave on disk, on the error stream or in the mixed samples. The tests share
// process-wide state: environment variables and the standard streams. So a variable is set before
// the service that reads it is used, and is put back or unset afterwards. Captured output is read
// once the calls under test are done. Scratch files live in a temporary directory that goes away
// with the object holding its path.
class TempDir {
  public:
    TempDir() : path(testing_support::makeTempDir("desk")) {}
    ~TempDir() {
        // The error_code form reports a failed removal through ec instead of throwing, which in a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

TEST(LocalLeaderboard, IsWrittenOnlyWhenAScoreIsSetAndKeepsTheBest) {
    TempDir docs;
    sdlfront::LocalLeaderboard board(docs.path);
    EXPECT_FALSE(fs::exists(board.file()));
    // Parses the file afresh at each call, so the checks see what is on disk and not what the
    // board holds in memory.
    auto stored = [&] { return nlohmann::json::parse(readFile(board.file())); };
    board.setHighScore("lvid", 3);
    EXPECT_EQ(stored()["lvid"], 3);
    // 2 is below the stored 3, so the file has to stay at 3; the 12 that follows replaces it.
    board.setHighScore("lvid", 2);
    EXPECT_EQ(stored()["lvid"], 3);
    board.setHighScore("lvid", 12);
    board.setHighScore("other", 1);
    EXPECT_EQ(stored(), (nlohmann::json{{"lvid", 12}, {"other", 1}}));
    // No temporary file may stay beside the real one after a write.
    EXPECT_FALSE(fs::exists(board.file() + ".tmp"));
}

TEST(LocalLeaderboard, ADamagedFileIsStartedAgain) {
    TempDir docs;
    sdlfront::LocalLeaderboard board(docs.path);
    // The unnamed stream closes at the end of this statement, so the broken text is on disk before
    // the board reads it.
    std::ofstream(board.file()) << "{ not json";
    testing::internal::CaptureStderr();
    board.setHighScore("lvid", 4);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("leaderboard.json"), std::string::npos);
    // The whole object is compared: the new score is there and nothing of the damaged text
    // survives.
    EXPECT_EQ(nlohmann::json::parse(readFile(board.file())), (nlohmann::json{{"lvid", 4}}));
}

// An opener that writes the arguments it got, one a line, into $OPENER_LOG.
class Opener : public ::testing::Test {
  protected:
    void SetUp() override {
        script = dir.path + "/opener";
        log = dir.path + "/args.txt";
        // The script writes the argument count first, then each argument. It fills a .part file
        // and renames it within the same directory, so a log that exists is already complete.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$OPENER_LOG.part\"\n"
                                 "mv \"$OPENER_LOG.part\" \"$OPENER_LOG\"\n";
        chmod(script.c_str(), 0755);
        // The opener inherits the environment of this process, so the variable has to be set
        // before a test calls open().
        setenv("OPENER_LOG", log.c_str(), 1);
    }
    void TearDown() override { unsetenv("OPENER_LOG"); }
    // Polls for the log for about 5 s at most (250 turns of 20 ms), since the opener runs beside
    // the test and open() returns before it has written.
    std::string waitForLog() {
        for (int i = 0; i < 250 && !fs::exists(log); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return readFile(log);
    }
    // Declared first because SetUp builds both other paths from it. Each test gets a new fixture
    // and so a new directory, which is why a log found there can only come from its own opener.
    TempDir dir;
    std::string script, log;
};

TEST_F(Opener, GetsTheAddressAsOneArgumentWithNothingInItInterpreted) {
    // Full of shell syntax: command substitution, backticks, a pipe, quotes and a star. ${IFS}
    // stands in for a blank, because an address with a real space is refused before any opener
    // starts.
    const std::string address =
        "https://example.org/p?q=1&r=$(touch${IFS}" + dir.path + "/owned);x=`id`|y'\"*";
    sdlfront::SystemBrowser browser(script);
    browser.open(address);
    // The leading 1 is the argument count: the address arrived whole, not split at the semicolon
    // or the pipe.
    EXPECT_EQ(waitForLog(), "1\n" + address + "\n");
    // This file would exist if a shell had run the touch inside the address.
    EXPECT_FALSE(fs::exists(dir.path + "/owned"));
}

TEST_F(Opener, IsNotStartedForAnythingButAWebAddress) {
    sdlfront::SystemBrowser browser(script);
    testing::internal::CaptureStderr();
    // Covers other schemes, a script, something that looks like an option, a missing host, a
    // space, a line break and no scheme at all.
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "--help", "ftp://example.org", "https://",
          "https:///path", "https://example.org/a b", "https://example.org/\nsecond",
          "example.org"}) {
        browser.open(refused);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("only http and https"), std::string::npos);
    // An opener started by mistake needs a moment to write its log, so checking at once would
    // prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(log));
    // The scheme counts in capitals too, and the log that now appears shows that the script works
    // and was silent above because it was not started.
    browser.open("HTTP://example.org/");
    EXPECT_EQ(waitForLog(), "1\nHTTP://example.org/\n");
}

TEST_F(Opener, ItsOwnOutputGoesNowhereAndAFailureIsOneLoggedLine) {
    const std::string noisy = dir.path + "/noisy";
    // A run that fails and one that succeeds: only the failure is told, once.
    for (const std::string address : {"https://example.org/fails", "https://example.org/ok"}) {
        SCOPED_TRACE(address);
        std::ofstream(noisy) << "#!/bin/sh\necho opener-noise-out\necho opener-noise-err >&2\n"
                             << (address.ends_with("fails") ? "exit 3\n" : "exit 0\n");
        chmod(noisy.c_str(), 0755);
        sdlfront::SystemBrowser browser(noisy);
        // Hides the fixture's log path inside this loop; here log is the list of captured game
        // lines.
        engine::LogCapture log;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        browser.open(address);
        // reap() never waits: poll it the way the window's loop does.
        for (int i = 0; i < 250 && browser.running() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            browser.reap();
        }
        // Both streams are collected after the polling, so whatever the opener printed before it
        // ended would be in them.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("opener-noise"), std::string::npos) << out;
        EXPECT_EQ(err.find("opener-noise"), std::string::npos) << err;
        if (address.ends_with("fails")) {
            // An ASSERT, since the next lines index the first entry and must not run on an empty
            // list.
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
    // Each start appends its address, so the file lists the starts in order. The wait is bounded
    // at 500 naps of 0.02 s, about 10 s, in case the release file never comes.
    std::ofstream(slow) << "#!/bin/sh\necho \"$1\" >> '" << starts << "'\n"
                        << "i=0; while [ ! -e '" << release << "' ] && [ $i -lt 500 ]; do\n"
                        << "  sleep 0.02; i=$((i+1)); done\n";
    chmod(slow.c_str(), 0755);
    struct Release {
        std::string file;
        // Runs on an early return from an ASSERT as well, while the fixture's directory still
        // exists.
        ~Release() { std::ofstream{file}; }  // a failed check leaves no opener waiting
    } letGo{release};
    auto startsSoFar = [&] {
        std::istringstream in(readFile(starts));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 250 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Asks once more after the loop, so a condition that came true during the last sleep still
        // counts.
        return done();
    };

    sdlfront::SystemBrowser browser(slow);
    engine::LogCapture log;
    const auto before = std::chrono::steady_clock::now();
    // The first click starts the opener, which stays until released; the other 99 meet a running
    // one. reap() follows each click and must not take the held opener for a finished one.
    for (int i = 0; i < 100; ++i) {
        browser.open("https://example.org/" + std::to_string(i));
        browser.reap();
    }
    // The game never waited for the opener.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(browser.running(), 1u);
    ASSERT_TRUE(waitFor([&] { return !startsSoFar().empty(); }));
    // Time for a second opener, had one been started, to add its line before the starts are
    // compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(startsSoFar(), std::vector<std::string>{"https://example.org/0"});
    // 99 dropped clicks give one line in all, naming the address still being opened.
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_NE(log.lines()[0].find("still opening https://example.org/0"), std::string::npos)
        << log.lines()[0];

    // Once it has ended, the next click opens again.
    std::ofstream{release};
    // reap() is what notices the end of the child, so it is called on each turn before running()
    // is read.
    EXPECT_TRUE(waitFor([&] {
        browser.reap();
        return browser.running() == 0;
    }));
    // Removed only after the first opener has ended, as that one might otherwise miss the file.
    // Without it the second opener stays running like the first.
    fs::remove(release);
    browser.open("https://example.org/again");
    EXPECT_TRUE(waitFor([&] { return startsSoFar().size() == 2; }));
    EXPECT_EQ(startsSoFar().back(), "https://example.org/again");
    // Still the one line from before: a click that opens adds nothing to the log.
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    // Lets the second opener finish before the directory it polls is deleted.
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
    // Read straight after open() with no reap() between, so a failed start has to be reported by
    // open() itself.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot start"), std::string::npos);
}

// The sound tests change SDL's audio driver for their own run only.
class DriverOverride {
  public:
    // Has to be constructed before the MixerAudio it is meant for, because SDL looks at the
    // variable when audio is initialised. Declared first, it is also destroyed last.
    explicit DriverOverride(const char* driver) {
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverOverride() {
        // An empty old_ means there was no earlier value to put back.
        if (old_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }

  private:
    std::string old_;
};

TEST(MixerAudio, PlaysAndPausesOnTheDummyDriverAndReportsAMissingFileOnce) {
    DriverOverride dummy("dummy");
    testing::internal::CaptureStderr();
    {
        sdlfront::MixerAudio audio(GALDREN_ASSET_DIR);
        EXPECT_TRUE(audio.hasDevice());
        for (const char* f : {"click2.wav", "win.wav", "reset.wav", "wrong.wav", "click.wav",
                              "close.wav", "coins.wav"}) {
            audio.load(f);
        }
        // The win's sound lasts most of a second: it plays on through the checks.
        audio.play("win.wav");
        // Playing the same file twice takes two voices, and the single pause below has to stop
        // both.
        audio.play("win.wav");
        EXPECT_EQ(audio.voicesPlaying(), 2u) << "play did nothing";
        audio.pause("win.wav");
        EXPECT_EQ(audio.voicesPlaying(), 0u) << "pause did nothing";
        audio.play("win.wav");
        EXPECT_EQ(audio.voicesPlaying(), 1u);
        audio.play("missing.wav");
        audio.play("missing.wav");
        audio.pause("missing.wav");
        // Neither playing nor pausing the missing file changed the count; win.wav still has its
        // one voice.
        EXPECT_EQ(audio.voicesPlaying(), 1u);
    }
    std::string err = testing::internal::GetCapturedStderr();
    size_t first = err.find("missing.wav");
    ASSERT_NE(first, std::string::npos) << err;
    // Searching from just past the first hit finds any second mention: two plays and a pause of
    // the missing file give one message.
    EXPECT_EQ(err.find("missing.wav", first + 1), std::string::npos) << err;
    EXPECT_EQ(err.find("click2.wav"), std::string::npos) << err;
}

// The bytes of a file, as 16-bit samples.
std::vector<std::int16_t> samplesOf(const std::string& file, std::size_t skip) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Skips the given number of leading bytes and drops an odd last one: 1044 bytes with a skip of
    // 44 give 500 samples. A file no longer than the skip gives none.
    std::vector<std::int16_t> out(bytes.size() > skip ? (bytes.size() - skip) / 2 : 0);
    std::memcpy(out.data(), bytes.data() + skip, out.size() * 2);
    return out;
}

// SDL's disk driver writes what the device is given to a file: the sound itself, in full, on
// both channels (within a step of SDL's conversion, which goes through floating point).
TEST(MixerAudio, APlayedSoundReachesTheDeviceAsItsOwnSamplesOnBothChannels) {
    TempDir dir;
    const std::string out = dir.path + "/device.raw";
    // Set before the device is opened, as the disk driver takes its output path from here. The
    // block below closes the device again before the file is read.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        DriverOverride disk("disk");
        sdlfront::MixerAudio audio(GALDREN_ASSET_DIR);
        ASSERT_TRUE(audio.hasDevice());
        audio.play("click.wav");
        // The disk driver takes the samples at the device's pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    // The 44 bytes are the WAV header; the device's file is raw samples and has none.
    const auto wav = samplesOf(std::string(GALDREN_ASSET_DIR) + "/click.wav", 44);
    const auto device = samplesOf(out, 0);
    ASSERT_FALSE(wav.empty());
    // The device's file may begin with silence of any length, so both sequences are lined up at
    // their first sample that is not zero.
    const auto sound = std::find_if(wav.begin(), wav.end(), [](auto v) { return v != 0; });
    const auto heard = std::find_if(device.begin(), device.end(), [](auto v) { return v != 0; });
    ASSERT_NE(heard, device.end()) << "silence";
    const std::size_t from = static_cast<std::size_t>(heard - device.begin());
    const std::size_t length = static_cast<std::size_t>(wav.end() - sound);
    // The file's samples are mono and the device's come in left and right pairs, so 1000 samples
    // of sound need 2000 after the starting point. It also keeps the indexing below in bounds.
    ASSERT_GE(device.size(), from + 2 * length);
    int differing = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Sample i is found at from + 2i on one channel and right after it on the other. Each
        // comparison adds 1 if it is off by more than one step.
        differing += std::abs(device[from + 2 * i] - sound[i]) > 1;
        differing += std::abs(device[from + 2 * i + 1] - sound[i]) > 1;
    }
    EXPECT_EQ(differing, 0);
}

TEST(MixerAudio, WithoutASoundDeviceTheGameGoesOnInSilence) {
    // SDL has no driver of this name, so opening the device fails and load, play and pause all run
    // without one.
    DriverOverride none("no-such-driver");
    testing::internal::CaptureStderr();
    sdlfront::MixerAudio audio(GALDREN_ASSET_DIR);
    audio.load("win.wav");
    audio.play("win.wav");
    audio.pause("win.wav");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_NE(err.find("no sound"), std::string::npos);
}

// The mix, as the device's thread asks for it.
std::vector<std::int16_t> mixed(sdlfront::VoiceMixer& mixer, std::size_t count) {
    // Prefilled with 99, so a sample that mix() failed to write would show up instead of passing
    // for silence.
    std::vector<std::int16_t> out(count, 99);
    mixer.mix(out.data(), count);
    return out;
}

TEST(VoiceMixer, ASoundPlaysFromItsStartToItsEndAndThenGivesItsVoiceBack) {
    // play() is given an address, so the samples are declared before the mixer and outlive it.
    const sdlfront::Samples a{1, 2, 3, 4, 5};
    sdlfront::VoiceMixer mixer;
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{0, 0, 0})) << "silence before";
    ASSERT_TRUE(mixer.play(&a));
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{1, 2, 3}));
    // Two samples are left and four are asked for: the rest is filled with zeros and the voice is
    // free again.
    EXPECT_EQ(mixed(mixer, 4), (std::vector<std::int16_t>{4, 5, 0, 0}));
    EXPECT_EQ(mixer.busy(), 0u);
}

TEST(VoiceMixer, VoicesAreSummedWithinTheSixteenBitRange) {
    const sdlfront::Samples loud{30000, -30000, 100}, more{10000, -10000, 1};
    sdlfront::VoiceMixer mixer;
    mixer.play(&loud);
    mixer.play(&more);
    // 30000 + 10000 is 40000 and is held at 32767; the negative sum is held at -32768 instead of
    // wrapping round; 100 + 1 fits and stays 101.
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{32767, -32768, 101}));
}

TEST(VoiceMixer, APausedSoundIsSilentGivesItsVoiceBackAndPlayingItAgainStartsItOver) {
    const sdlfront::Samples a{1, 2, 3, 4}, b{10, 10, 10, 10, 10, 10};
    sdlfront::VoiceMixer mixer;
    mixer.play(&a);
    mixer.play(&a);
    mixer.play(&b);
    // Two voices of a and one of b: 1 + 1 + 10 = 12, then 2 + 2 + 10 = 14.
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{12, 14}));
    mixer.pause(&a);
    EXPECT_EQ(mixer.busy(), 1u) << "both plays of a gave their voices up";
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{10, 10})) << "only b plays";
    mixer.play(&a);
    // a starts over at 1 and 2 on top of b's last two samples, giving 11 and 12. Had it resumed
    // where it was paused, the sums would be 13 and 14.
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{11, 12}));
}

TEST(VoiceMixer, WithEveryVoiceBusyANewSoundIsSkipped) {
    // Long enough that no voice runs out while the others are being taken.
    const sdlfront::Samples a(100, 1);
    sdlfront::VoiceMixer mixer;
    for (std::size_t i = 0; i < sdlfront::VoiceMixer::kVoices; ++i) ASSERT_TRUE(mixer.play(&a));
    EXPECT_FALSE(mixer.play(&a));
    // Sixteen voices of 1 each; the refused play adds nothing to the sum.
    EXPECT_EQ(mixed(mixer, 1), (std::vector<std::int16_t>{16}));
}

// A sound library that cannot find its device prints its whole search; the player reads the
// game's one line and nothing of that.
TEST(MixerAudio, TheSoundLibrarysOwnNoiseStaysOffTheTerminal) {
    TempDir dir;
    // A default device ALSA cannot make prints its search on every machine, card or none.
    const std::string conf = dir.path + "/asound.conf";
    std::ofstream(conf) << "pcm.!default { type no_such_plugin }\n";
    // Set before the audio object exists, because ALSA reads its configuration when the device is
    // opened.
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    DriverOverride alsa("alsa");
    testing::internal::CaptureStderr();
    {
        sdlfront::MixerAudio audio(GALDREN_ASSET_DIR);
        EXPECT_FALSE(audio.hasDevice());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CONFIG_PATH");
    // Searching backwards from position 0 can only match at the very start, so nothing may come
    // before the game's line.
    EXPECT_EQ(err.rfind("galdren-quiz: no sound (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// What reaches descriptor 2 while held is given back; the game's own lines go out at once, to
// the terminal or to whoever listens to the log.
TEST(StderrHold, KeepsWhatLibrariesWriteAndLetsTheGamesLinesThrough) {
    // Writes straight to the descriptor, past the C++ streams, as a C library's output may do.
    auto noise = [](const char* text) { ASSERT_GT(::write(2, text, std::strlen(text)), 0); };
    testing::internal::CaptureStderr();
    std::string held;
    {
        // Placed inside the capture: what the hold lets through lands in the captured text, and
        // the hold must be gone before that text is collected.
        sdlfront::StderrHold hold;
        noise("library noise 1\n");
        engine::logLine("the game's line");
        std::thread other([] { engine::logLine("a line from another thread"); });
        // Joined before more noise is written, so the order of the lines is fixed.
        other.join();
        noise("library noise 2\n");
        // Ends the hold and returns the noise so far. A second call has nothing to give, and later
        // writes go to descriptor 2 directly.
        held = hold.release();
        EXPECT_EQ(hold.release(), "");
        noise("after\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "galdren-quiz: the game's line\ngaldren-quiz: a line from another thread\nafter\n");
    EXPECT_EQ(held, "library noise 1\nlibrary noise 2\n");

    // With a listener in place the game's lines go to it and not to the error stream, during the
    // hold and after it.
    engine::LogCapture log;
    testing::internal::CaptureStderr();
    {
        sdlfront::StderrHold hold;
        engine::logLine("to the listener");
        // Never released, so this text is discarded when the hold is destroyed and does not appear
        // in the capture.
        noise("dropped\n");
    }
    engine::logLine("after the hold");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"to the listener", "after the hold"}));
}

TEST(SeededRandom, RepeatsForASeedAndKeepsToTheRangeBothEndsIncluded) {
    // Two generators with one seed are drawn in step and must agree at each draw.
    sdlfront::SeededRandom a(7), b(7);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        int v = a.between(1, 5);
        EXPECT_EQ(v, b.between(1, 5));
        seen.insert(v);
    }
    // 500 draws over five values leave no realistic chance of missing one, and an extra member
    // would mean a draw outside 1 to 5.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    // Bounds given in reverse are taken as the same range, 3 to 9.
    int swapped = a.between(9, 3);
    EXPECT_GE(swapped, 3);
    EXPECT_LE(swapped, 9);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
