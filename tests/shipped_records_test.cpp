// Every shipped level file is a record that passes the game's checks. This is the one test that
// tells a record's faults, each naming the file, the field and the rule as --check-levels does;
// the tests of the levels run on the records that loaded.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/shipped_levels.hpp"

namespace {

TEST(ShippedRecords, EveryRecordPassesItsChecks) {
    const auto& shipped = testing_support::shippedLevels();
    ASSERT_TRUE(shipped.errors.empty()) << "the shipped records have faults:\n" << shipped.faults();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shipped.dir)) {
        files += entry.path().extension() == ".json";
    }
    EXPECT_EQ(shipped.catalog.size(), files)
        << "every .json file of levels/ is a record that loaded";
    for (const auto& r : shipped.catalog.records()) {
        EXPECT_EQ(r.VideoAlert, "Please check your connection to watch the video") << r.sceneName();
    }
}

}  // namespace
