// The mix of the game's sounds, as the audio device's thread asks for it.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/voice_mixer.hpp"

namespace {

// The mix, as the device's thread asks for it.
std::vector<std::int16_t> mixed(sdlfront::VoiceMixer& mixer, std::size_t count) {
    // Filled with 99 so that a sample the mixer leaves unwritten shows up; silence has to be
    // written as 0.
    std::vector<std::int16_t> out(count, 99);
    mixer.mix(out.data(), count);
    return out;
}

TEST(VoiceMixer, ASoundPlaysFromItsStartToItsEndAndThenGivesItsVoiceBack) {
    const sdlfront::Samples a{1, 2, 3, 4, 5};
    sdlfront::VoiceMixer mixer;
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{0, 0, 0})) << "silence before";
    ASSERT_TRUE(mixer.play(&a));
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{1, 2, 3}));
    // Two samples are left for a request of four: the rest is filled with silence and the voice is
    // freed.
    EXPECT_EQ(mixed(mixer, 4), (std::vector<std::int16_t>{4, 5, 0, 0}));
    EXPECT_EQ(mixer.busy(), 0u);
}

TEST(VoiceMixer, VoicesAreSummedWithinTheSixteenBitRange) {
    const sdlfront::Samples loud{30000, -30000, 100}, more{10000, -10000, 1};
    sdlfront::VoiceMixer mixer;
    mixer.play(&loud);
    mixer.play(&more);
    // 30000 + 10000 is 40000, held at 32767 instead of wrapping to a negative value; the negative
    // sum stops at -32768, and 100 + 1 passes unchanged.
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{32767, -32768, 101}));
}

TEST(VoiceMixer, APausedSoundIsSilentGivesItsVoiceBackAndPlayingItAgainStartsItOver) {
    const sdlfront::Samples a{1, 2, 3, 4}, b{10, 10, 10, 10, 10, 10};
    sdlfront::VoiceMixer mixer;
    mixer.play(&a);
    mixer.play(&a);
    mixer.play(&b);
    // The same sound can hold two voices: 1 + 1 + 10, then 2 + 2 + 10.
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{12, 14}));
    mixer.pause(&a);
    EXPECT_EQ(mixer.busy(), 1u) << "both plays of a gave their voices up";
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{10, 10})) << "only b plays";
    mixer.play(&a);
    // Starting over gives 1 + 10 and 2 + 10; resuming where it paused would give 13 and 14.
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{11, 12}));
}

TEST(VoiceMixer, WithEveryVoiceBusyANewSoundIsSkipped) {
    // Parentheses make this 100 samples of value 1.
    const sdlfront::Samples a(100, 1);
    sdlfront::VoiceMixer mixer;
    for (std::size_t i = 0; i < sdlfront::VoiceMixer::kVoices; ++i) ASSERT_TRUE(mixer.play(&a));
    EXPECT_FALSE(mixer.play(&a));
    // Sixteen voices of 1 each; the refused play adds nothing.
    EXPECT_EQ(mixed(mixer, 1), (std::vector<std::int16_t>{16}));
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
