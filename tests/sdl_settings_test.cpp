// The settings file: defaults when it is missing or damaged, refused values, and the command
// line's precedence.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "app/settings.hpp"
#include "engine/log.hpp"
#include "support/harness.hpp"

namespace {

namespace fs = std::filesystem;

// Settings texts are written to a settings.json in a temporary folder, read back through
// app::loadSettings and judged on two sides: the fields of the returned Settings and the log text
// held by the warnings capture. A bad value or a damaged file costs a warning and leaves the
// default, whereas the same bad pixel size on the command line throws UsageError. The load helper
// empties the capture before it reads, so a count covers the latest load alone; a test that calls
// app::loadSettings directly has to clear it itself between loads. The last tests merge file
// values into parsed launch options and check the web address rule on its own.
class SettingsFile : public ::testing::Test {
  protected:
    ~SettingsFile() override {
        // The error_code overload keeps a failed removal from throwing, which in a destructor
        // would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    app::Settings load(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the load below; opening it also truncates what an earlier call wrote.
        std::ofstream(file) << text;
        warnings.clear();
        return app::loadSettings(file);
    }
    // Counts line ends, so it equals the number of warnings only while each one is a single line.
    int warningCount() const {
        std::string w = warnings.text();
        return static_cast<int>(std::count(w.begin(), w.end(), '\n'));
    }
    std::string dir = testing_support::makeTempDir("settings");
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string file = dir + "/settings.json";
    engine::LogCapture warnings;
    // Comparing with a default-constructed Settings spares the tests from repeating the default
    // values.
    const app::Settings defaults{};
};

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsSilently) {
    auto s = app::loadSettings(dir + "/absent.json");
    EXPECT_EQ(s.socialPage, defaults.socialPage);
    EXPECT_FALSE(s.signedIn);
    EXPECT_FALSE(s.videoFails);
    EXPECT_FALSE(s.pixelWidth);
    EXPECT_EQ(warnings.text(), "");
}

TEST_F(SettingsFile, EveryKeyIsRead) {
    auto s = load(R"({"socialPage": "https://example.net/galdren", "signedIn": true,
                      "videoFails": true, "pixels": "480x720"})");
    EXPECT_EQ(s.socialPage, "https://example.net/galdren");
    EXPECT_EQ(s.signedIn, true);
    EXPECT_TRUE(s.videoFails);
    EXPECT_EQ(s.pixelWidth, 480);
    EXPECT_EQ(s.pixelHeight, 720);
    EXPECT_EQ(warnings.text(), "");
}

TEST_F(SettingsFile, ADamagedFileGivesTheDefaultsWithOneWarningThatSaysWhatIsWrong) {
    // Valid JSON that is not an object is refused like broken JSON. 1e400 is beyond the largest
    // double, about 1.8e308. The last text puts 64 arrays inside the outer object, 65 levels in
    // all, one over the limit.
    const std::pair<std::string, const char*> cases[] = {
        {"{\"signedIn\": true,", "is not a JSON object"},
        {"[1, 2]", "is not a JSON object"},
        {"\"text\"", "is not a JSON object"},
        {"", "is not a JSON object"},
        {"\x01\x02", "is not a JSON object"},
        {"{\"signedIn\": true, \"big\": 1e400}", "holds a number out of range"},
        {"{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}", "nests deeper than 64"},
    };
    for (const auto& [damaged, told] : cases) {
        SCOPED_TRACE(damaged);
        auto s = load(damaged);
        EXPECT_EQ(s.socialPage, defaults.socialPage);
        // Two of the texts set signedIn to true before the fault, so this also shows that nothing
        // is kept from a damaged file.
        EXPECT_FALSE(s.signedIn);
        EXPECT_EQ(warningCount(), 1) << warnings.text();
        EXPECT_NE(warnings.text().find(file + ": " + told + "; using the defaults"),
                  std::string::npos)
            << warnings.text();
    }
}

TEST_F(SettingsFile, AnAddressThatIsNotHttpIsRefusedAndTheDefaultKept) {
    // The refused forms are another scheme, text in front of the scheme, a space inside the
    // address and a scheme with no host.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-x https://a.org",
                                "https://a.org/x y", "ftp://a.org", "https://"}) {
        SCOPED_TRACE(address);
        auto s = load(std::string(R"({"socialPage": ")") + address + R"(", "videoFails": true})");
        EXPECT_EQ(s.socialPage, defaults.socialPage);
        EXPECT_TRUE(s.videoFails) << "the other keys still count";
        EXPECT_EQ(warningCount(), 1);
        EXPECT_NE(warnings.text().find("socialPage"), std::string::npos);
    }
    EXPECT_EQ(load(R"({"socialPage": "http://a.org"})").socialPage, "http://a.org");
}

TEST_F(SettingsFile, AValueOfTheWrongKindOrAnUnknownKeyIsIgnoredWithAWarning) {
    auto s = load(R"({"signedIn": "yes", "pixels": "big", "colour": "red", "videoFails": false})");
    EXPECT_FALSE(s.signedIn);
    EXPECT_FALSE(s.pixelWidth);
    // One warning each for signedIn, pixels and colour; videoFails is valid and adds none.
    EXPECT_EQ(warningCount(), 3) << warnings.text();
}

TEST_F(SettingsFile, ManyUnknownKeysAreNamedAFewAtATimeThenCounted) {
    struct Case {
        int unknown;
        std::vector<std::string> lines;  // a part of each warning, in order
    };
    // Five keys are named and the rest share one line: 6 gives five names and "1 more", 60000
    // gives 60000 - 5 = 59995. Names come in text order, not in file order, so k10, k100 and k1000
    // precede k2.
    const Case cases[] = {
        {5, {"\"k0\"", "\"k1\"", "\"k2\"", "\"k3\"", "\"k4\""}},
        {6, {"\"k0\"", "\"k1\"", "\"k2\"", "\"k3\"", "\"k4\"", "1 more unknown key ignored"}},
        {60000,
         {"\"k0\"", "\"k1\"", "\"k10\"", "\"k100\"", "\"k1000\"",
          "59995 more unknown keys ignored"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unknown);
        std::string text = R"({"videoFails": true)";
        for (int i = 0; i < c.unknown; ++i) text += ",\"k" + std::to_string(i) + "\":0";
        auto s = load(text + "}");
        EXPECT_TRUE(s.videoFails) << "the known keys still count";
        // Must be an ASSERT: the loop below indexes the captured lines by the expected count.
        ASSERT_EQ(warnings.lines().size(), c.lines.size()) << warnings.text();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_NE(warnings.lines()[i].find(c.lines[i]), std::string::npos)
                << warnings.lines()[i];
        }
    }
    // A key that would drive the terminal or fill it is shown escaped and cut short.
    load("{\"\\u001b[2J" + std::string(5000, 'x') + "\": 1}");
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_EQ(warnings.lines()[0].find('\x1b'), std::string::npos);
    EXPECT_NE(warnings.lines()[0].find("\\u001b[2Jxxx"), std::string::npos) << warnings.lines()[0];
    // Leaves under 100 characters beyond the path for the message and the key, which has over
    // 5000.
    EXPECT_LT(warnings.lines()[0].size(), file.size() + 100);
}

TEST_F(SettingsFile, PixelsAreTwoPlainNumbersFrom16To16384) {
    struct Case {
        const char* text;
        int w, h;  // 0: refused
    };
    // Both limits are tried on each side: 16 and 16384 pass, 15 and 16385 do not. Leading zeros
    // stay decimal, so 0480 is 480, and either case of x separates.
    const Case cases[] = {
        {"640x960", 640, 960},    {"640X960", 640, 960},
        {"16x16", 16, 16},        {"16384x16384", 16384, 16384},
        {"0480x0720", 480, 720},  {"15x960", 0, 0},
        {"640x15", 0, 0},         {"16385x960", 0, 0},
        {"640x16385", 0, 0},      {"0x0", 0, 0},
        {"-640x960", 0, 0},       {"+640x960", 0, 0},
        {" 640x960", 0, 0},       {"640x960 ", 0, 0},
        {"640 x 960", 0, 0},      {"640x 960", 0, 0},
        {"640*960", 0, 0},        {"640,960", 0, 0},
        {"640x", 0, 0},           {"x960", 0, 0},
        {"640x960x2", 0, 0},      {"640xx960", 0, 0},
        {"4294967936x960", 0, 0},  // 640 once cut to 32 bits
        {"6.4e2x960", 0, 0},      {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        auto s = load(std::string(R"({"pixels": ")") + c.text + "\"}");
        if (c.w) {
            EXPECT_EQ(s.pixelWidth, c.w);
            EXPECT_EQ(s.pixelHeight, c.h);
            EXPECT_EQ(warnings.text(), "");
        } else {
            // One bad side drops both: 640x15 has a usable width, yet none is kept.
            EXPECT_FALSE(s.pixelWidth);
            EXPECT_FALSE(s.pixelHeight);
            EXPECT_EQ(warningCount(), 1);
            EXPECT_NE(warnings.text().find(
                          "pixels must be a text WxH, two whole numbers from 16 to 16384"),
                      std::string::npos)
                << warnings.text();
        }
        // The command line takes the same values.
        auto parse = [&] { return app::parseCommandLine({"--pixels", c.text}, "/src", "/assets"); };
        if (c.w) {
            auto o = parse();
            EXPECT_EQ(o.pixelWidth, c.w);
            EXPECT_EQ(o.pixelHeight, c.h);
        } else {
            // The lambda delays parsing until here, so the exception is raised inside the macro
            // that expects it.
            EXPECT_THROW(parse(), app::UsageError);
        }
    }
    // A bare JSON number is the wrong kind, even though 640 is within the range.
    auto number = load(R"({"pixels": 640})");
    EXPECT_FALSE(number.pixelWidth);
    EXPECT_EQ(warningCount(), 1);
}

TEST_F(SettingsFile, SomethingOtherThanAFileInItsPlaceGivesTheDefaultsAtOnce) {
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // opened for reading, a pipe waits for a writer
    auto s = app::loadSettings(file);
    EXPECT_EQ(s.socialPage, defaults.socialPage);
    EXPECT_NE(warnings.text().find("is a named pipe"), std::string::npos) << warnings.text();
    // The pipe has to go before a folder can take the same path.
    fs::remove(file);
    fs::create_directories(file);
    // Without this the pipe's warning would be counted with the folder's.
    warnings.clear();
    s = app::loadSettings(file);
    EXPECT_EQ(s.socialPage, defaults.socialPage);
    EXPECT_EQ(warningCount(), 1);
}

TEST_F(SettingsFile, FlagsWinOverTheFile) {
    auto s = load(R"({"signedIn": true, "pixels": "480x720"})");
    app::LaunchOptions fromFile;
    // No flags were given here, so the file's values are taken over, and a size from the file sets
    // pixelsGiven too.
    app::applySettings(s, fromFile);
    EXPECT_EQ(fromFile.pixelWidth, 480);
    EXPECT_EQ(fromFile.pixelHeight, 720);
    EXPECT_TRUE(fromFile.pixelsGiven);
    EXPECT_EQ(fromFile.signedIn, true);

    // The flags are parsed before the file is applied, so applySettings must leave given options
    // alone. The file disagrees with both: 800 must survive 480, and signed in must survive an
    // explicit false.
    auto flags = app::parseCommandLine({"--pixels", "800x1200", "--signed-in"}, "/src", "/assets");
    auto off = load(R"({"signedIn": false, "pixels": "480x720"})");
    app::applySettings(off, flags);
    EXPECT_EQ(flags.pixelWidth, 800);
    EXPECT_EQ(flags.signedIn, true);
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAndNoSpaces) {
    // The scheme is matched without regard to case.
    for (const char* yes :
         {"https://example.org", "http://example.org/a?b=c&d=%20", "HTTPS://x.y"}) {
        EXPECT_TRUE(app::isWebAddress(yes)) << yes;
    }
    for (const char* no : {"", "https:", "https://", "http:///x", "httpx://a", "mailto:a@b.c",
                           "https://a.org/\t", "https://a.org\x7f", " https://a.org"}) {
        EXPECT_FALSE(app::isWebAddress(no)) << no;
    }
}

}  // namespace
