#include "support/shipped_levels.hpp"

#include <gtest/gtest.h>

#include <iostream>

#include "support/harness.hpp"

namespace testing_support {

namespace {

bool loaded = false;

// Ends a failing test's output with the faults of the shipped records, if this run read them and
// they have any: the failure may be only a consequence of a record that did not load.
class FaultNote : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!loaded || !test.result()->Failed()) return;
        if (std::string(test.test_suite_name()) == "ShippedRecords") return;  // told there
        const std::string faults = shippedLevels().faults();
        if (faults.empty()) return;
        std::cout << "The shipped records have faults (their records are left out):\n"
                  << faults << std::flush;
    }
};

// Listeners are appended before gtest's main runs the tests; gtest owns and deletes it.
const bool noted = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FaultNote);
    return true;
}();

}  // namespace

std::string toldFaults(const std::vector<level::RecordError>& errors) {
    std::string out;
    for (const auto& e : errors) out += "  " + e.message() + "\n";
    return out;
}

std::string ShippedLevels::whyMissing(int levelNum) const {
    const std::string file = "game" + std::to_string(levelNum) + ".json";
    std::string out;
    for (const auto& e : errors) {
        if (e.file == file) out += "\n  " + e.message();
    }
    return out.empty() ? "no record holds level " + std::to_string(levelNum) + " in " + dir
                       : file + " did not load:" + out;
}

const ShippedLevels& shippedLevels() {
    static const ShippedLevels shipped = [] {
        (void)noted;
        ShippedLevels s;
        s.dir = projectDir() + "/levels";
        s.catalog = level::Catalog::load(s.dir, s.errors);
        loaded = true;
        return s;
    }();
    return shipped;
}

}  // namespace testing_support
