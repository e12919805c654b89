// Text measurement and layout from the real font file.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

namespace {
const std::string kFont = "KeepCalm-Medium";

// The separator goes before each line except the first, so an empty line shows up as two
// separators side by side.
std::string joined(const std::vector<engine::Text::Line>& lines, const char* sep) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? sep : "") + lines[i].text;
    return out;
}
}  // namespace

TEST(TextMetrics, WiderStringsMeasureWiderAndTheSameStringAlwaysTheSame) {
    const auto& m = *engine_testing::sharedMetrics();
    EXPECT_GT(m.width(kFont, 14, "W"), m.width(kFont, 14, "i"));
    EXPECT_GT(m.width(kFont, 14, "< Back"), m.width(kFont, 14, "<"));
    EXPECT_GT(m.width(kFont, 14, "Level 16"), m.width(kFont, 14, "Level 1"));
    EXPECT_DOUBLE_EQ(m.width(kFont, 14, ""), 0);
    // Width scales linearly with font size: 28 is twice 14, so the width doubles, with 1e-9 left
    // for floating-point rounding.
    EXPECT_NEAR(m.width(kFont, 28, "< Back"), 2 * m.width(kFont, 14, "< Back"), 1e-9);

    // A second measurer (another backend, another run) agrees to the last bit.
    engine::TextMetrics fresh(engine::defaultFontTable());
    // The last string is two-byte UTF-8, an e with an acute accent on both sides of a t, so
    // measuring is also checked beyond ASCII.
    for (const char* s : {"< Back", "Level 168", "Oh No! You don't have", "\xc3\xa9t\xc3\xa9"}) {
        SCOPED_TRACE(s);
        double w = m.width(kFont, 16, s);
        EXPECT_GT(w, 0);
        EXPECT_EQ(m.width(kFont, 16, s), w);
        EXPECT_EQ(fresh.width(kFont, 16, s), w);
    }
    // Broken UTF-8 still measures, never reads past the end.
    EXPECT_GT(m.width(kFont, 16, "ab\xc3"), m.width(kFont, 16, "ab"));
}

TEST(TextMetrics, WrapsAtTheWidthAndBreaksAtNewlines) {
    auto metrics = engine_testing::sharedMetrics();
    const std::string sentence = "Do you want to reveal a letter for ninety nine coins today";
    auto wrapped = engine::Text::make(metrics, sentence, {kFont, 14, 120});
    // Without at least three lines the checks below would prove little about wrapping.
    ASSERT_GT(wrapped->lines().size(), 2u);
    for (const auto& l : wrapped->lines()) EXPECT_LE(l.width, 120) << l.text;
    // Joining with single spaces restores the sentence only if each wrap drops exactly the one
    // space it breaks at and loses no word.
    EXPECT_EQ(joined(wrapped->lines(), " "), sentence);
    // A wrapped text reports its wrap width, 120, even when each line is narrower.
    EXPECT_DOUBLE_EQ(wrapped->width(), 120);
    EXPECT_DOUBLE_EQ(wrapped->height(), wrapped->lineHeight() * wrapped->lines().size());

    // A word wider than the width stays whole on its own line.
    auto longWord = engine::Text::make(metrics, "a Galdrenwordthatdoesnotfit b", {kFont, 14, 40});
    // The long word neither shares a line with its neighbours nor leaves an empty line before it.
    EXPECT_EQ(joined(longWord->lines(), "|"), "a|Galdrenwordthatdoesnotfit|b");

    // "\n" breaks with or without a wrap width, and an empty line stays a line.
    for (double wrap : {0.0, 300.0}) {
        // A wrap width of 0 means no wrapping, so there only the newlines break the text.
        SCOPED_TRACE(wrap);
        auto t =
            engine::Text::make(metrics, "Watch a video and earn\n\n10 coins.", {kFont, 14, wrap});
        EXPECT_EQ(joined(t->lines(), "|"), "Watch a video and earn||10 coins.");
        EXPECT_DOUBLE_EQ(t->height(), 3 * t->lineHeight());
    }
}

TEST(TextMetrics, AnUnwrappedTextOfSeveralLinesIsAsWideAsItsWidestLine) {
    auto metrics = engine_testing::sharedMetrics();
    // The widest line is the second, so a width taken from the first line alone would fail.
    auto t = engine::Text::make(metrics, "10\nWatch a video", {kFont, 14, 0});
    EXPECT_DOUBLE_EQ(t->width(), metrics->width(kFont, 14, "Watch a video"));
    // Changing the text must lay it out again, or the old, wider measure would remain.
    t->setText("short");
    EXPECT_DOUBLE_EQ(t->width(), metrics->width(kFont, 14, "short"));
}

TEST(TextMetrics, UnknownFontsFallBackAndAMissingFontFileIsNamed) {
    const auto& m = *engine_testing::sharedMetrics();
    EXPECT_EQ(m.width("NoSuchFont", 14, "< Back"), m.width(kFont, 14, "< Back"));

    engine::FontTable broken;
    broken.setDefault("/nonexistent/galdren.ttf");
    try {
        engine::TextMetrics bad(broken);
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "a missing font file was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/galdren.ttf"), std::string::npos);
    }
}
