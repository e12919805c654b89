// Sound through SDL's own audio device: on the dummy driver, on the disk driver (what reaches the
// device), and without a device.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/mixer_audio.hpp"
#include "support/harness.hpp"

namespace {

using testing_support::TempDir;

// The sound tests change SDL's audio driver for their own run only.
class DriverOverride {
  public:
    explicit DriverOverride(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverOverride() {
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
        audio.play("win.wav");
        EXPECT_EQ(audio.voicesPlaying(), 2u) << "play did nothing";
        audio.pause("win.wav");
        EXPECT_EQ(audio.voicesPlaying(), 0u) << "pause did nothing";
        audio.play("win.wav");
        EXPECT_EQ(audio.voicesPlaying(), 1u);
        audio.play("missing.wav");
        audio.play("missing.wav");
        audio.pause("missing.wav");
        EXPECT_EQ(audio.voicesPlaying(), 1u);
    }
    std::string err = testing::internal::GetCapturedStderr();
    size_t first = err.find("missing.wav");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("missing.wav", first + 1), std::string::npos) << err;
    EXPECT_EQ(err.find("click2.wav"), std::string::npos) << err;
}

// The bytes of a file, as 16-bit samples.
std::vector<std::int16_t> samplesOf(const std::string& file, std::size_t skip) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() > skip ? (bytes.size() - skip) / 2 : 0);
    std::memcpy(out.data(), bytes.data() + skip, out.size() * 2);
    return out;
}

// SDL's disk driver writes what the device is given to a file: the sound itself, in full, on
// both channels (within a step of SDL's conversion, which goes through floating point).
TEST(MixerAudio, APlayedSoundReachesTheDeviceAsItsOwnSamplesOnBothChannels) {
    TempDir dir;
    const std::string out = dir.path + "/device.raw";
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
    const auto wav = samplesOf(std::string(GALDREN_ASSET_DIR) + "/click.wav", 44);
    const auto device = samplesOf(out, 0);
    ASSERT_FALSE(wav.empty());
    const auto sound = std::find_if(wav.begin(), wav.end(), [](auto v) { return v != 0; });
    const auto heard = std::find_if(device.begin(), device.end(), [](auto v) { return v != 0; });
    ASSERT_NE(heard, device.end()) << "silence";
    const std::size_t from = static_cast<std::size_t>(heard - device.begin());
    const std::size_t length = static_cast<std::size_t>(wav.end() - sound);
    ASSERT_GE(device.size(), from + 2 * length);
    int differing = 0;
    for (std::size_t i = 0; i < length; ++i) {
        differing += std::abs(device[from + 2 * i] - sound[i]) > 1;
        differing += std::abs(device[from + 2 * i + 1] - sound[i]) > 1;
    }
    EXPECT_EQ(differing, 0);
}

TEST(MixerAudio, WithoutASoundDeviceTheGameGoesOnInSilence) {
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

// A sound library that cannot find its device prints its whole search; the player reads the
// game's one line and nothing of that.
TEST(MixerAudio, TheSoundLibrarysOwnNoiseStaysOffTheTerminal) {
    TempDir dir;
    // A default device ALSA cannot make prints its search on every machine, card or none.
    const std::string conf = dir.path + "/asound.conf";
    std::ofstream(conf) << "pcm.!default { type no_such_plugin }\n";
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    DriverOverride alsa("alsa");
    testing::internal::CaptureStderr();
    {
        sdlfront::MixerAudio audio(GALDREN_ASSET_DIR);
        EXPECT_FALSE(audio.hasDevice());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(err.rfind("galdren-quiz: no sound (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
