// The settings file: defaults when it is missing or damaged, refused values, and the command
// line's precedence.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.hpp"
#include "support/harness.hpp"

namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
  protected:
    ~SettingsFile() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    app::Settings load(const std::string& text) {
        std::ofstream(file) << text;
        warnings.str("");
        return app::loadSettings(file, warnings);
    }
    int warningCount() const {
        std::string w = warnings.str();
        return static_cast<int>(std::count(w.begin(), w.end(), '\n'));
    }
    std::string dir = testing_support::makeTempDir("settings");
    std::string file = dir + "/settings.json";
    std::ostringstream warnings;
    const app::Settings defaults;
};

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsSilently) {
    auto s = app::loadSettings(dir + "/absent.json", warnings);
    EXPECT_EQ(s.socialPage, defaults.socialPage);
    EXPECT_FALSE(s.signedIn);
    EXPECT_FALSE(s.videoFails);
    EXPECT_FALSE(s.pixelWidth);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(SettingsFile, EveryKeyIsRead) {
    auto s = load(R"({"socialPage": "https://example.net/galdren", "signedIn": true,
                      "videoFails": true, "pixels": "480x720"})");
    EXPECT_EQ(s.socialPage, "https://example.net/galdren");
    EXPECT_EQ(s.signedIn, true);
    EXPECT_TRUE(s.videoFails);
    EXPECT_EQ(s.pixelWidth, 480);
    EXPECT_EQ(s.pixelHeight, 720);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(SettingsFile, ADamagedFileGivesTheDefaultsWithOneWarning) {
    for (const char* damaged : {"{\"signedIn\": true,", "[1, 2]", "\"text\"", "", "\x01\x02"}) {
        SCOPED_TRACE(damaged);
        auto s = load(damaged);
        EXPECT_EQ(s.socialPage, defaults.socialPage);
        EXPECT_FALSE(s.signedIn);
        EXPECT_EQ(warningCount(), 1) << warnings.str();
        EXPECT_NE(warnings.str().find(file), std::string::npos);
    }
}

TEST_F(SettingsFile, AnAddressThatIsNotHttpIsRefusedAndTheDefaultKept) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-x https://a.org",
                                "https://a.org/x y", "ftp://a.org", "https://"}) {
        SCOPED_TRACE(address);
        auto s = load(std::string(R"({"socialPage": ")") + address + R"(", "videoFails": true})");
        EXPECT_EQ(s.socialPage, defaults.socialPage);
        EXPECT_TRUE(s.videoFails) << "the other keys still count";
        EXPECT_EQ(warningCount(), 1);
        EXPECT_NE(warnings.str().find("socialPage"), std::string::npos);
    }
    EXPECT_EQ(load(R"({"socialPage": "http://a.org"})").socialPage, "http://a.org");
}

TEST_F(SettingsFile, AValueOfTheWrongKindOrAnUnknownKeyIsIgnoredWithAWarning) {
    auto s = load(R"({"signedIn": "yes", "pixels": "big", "colour": "red", "videoFails": false})");
    EXPECT_FALSE(s.signedIn);
    EXPECT_FALSE(s.pixelWidth);
    EXPECT_EQ(warningCount(), 3) << warnings.str();
}

TEST_F(SettingsFile, FlagsWinOverTheFile) {
    auto s = load(R"({"signedIn": true, "pixels": "480x720"})");
    app::LaunchOptions fromFile;
    app::applySettings(s, fromFile);
    EXPECT_EQ(fromFile.pixelWidth, 480);
    EXPECT_EQ(fromFile.pixelHeight, 720);
    EXPECT_TRUE(fromFile.pixelsGiven);
    EXPECT_EQ(fromFile.signedIn, true);

    auto flags = app::parseCommandLine({"--pixels", "800x1200", "--signed-in"}, "/src", "/assets");
    auto off = load(R"({"signedIn": false, "pixels": "480x720"})");
    app::applySettings(off, flags);
    EXPECT_EQ(flags.pixelWidth, 800);
    EXPECT_EQ(flags.signedIn, true);
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAndNoSpaces) {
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
