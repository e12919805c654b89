#pragma once
// The shipped level records, read once for the whole test run through the game's own loader. A
// record with a fault is left out, as the loader leaves it, and its faults are told by one test
// (ShippedRecords.EveryRecordPassesItsChecks), so the tests of the other levels go on with the
// records that loaded. A failing test of a run that read them ends with the faults as well, so
// that one broken file is named wherever it breaks something else.

#include <string>
#include <vector>

#include "level/level_catalog.hpp"

namespace testing_support {

// Faults on a line each, indented, as --check-levels tells them; empty when there is none.
std::string toldFaults(const std::vector<level::RecordError>& errors);

struct ShippedLevels {
    std::string dir;                         // the project's levels/
    level::Catalog catalog;                  // the records that loaded
    std::vector<level::RecordError> errors;  // every fault, as --check-levels tells it

    std::string faults() const { return toldFaults(errors); }
    // Why level n has no record: the faults of its file, or that no file holds it.
    std::string whyMissing(int levelNum) const;
};

const ShippedLevels& shippedLevels();

}  // namespace testing_support

// For a test that runs the game's own binary on the shipped records: the game will not start
// while one of them has a fault, so the test would only fail again for a fault ShippedRecords
// tells. It is skipped, naming the faults; the run still fails, by ShippedRecords.
#define SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY()                                                    \
    do {                                                                                           \
        const std::string faults_ = testing_support::shippedLevels().faults();                     \
        if (!faults_.empty())                                                                      \
            GTEST_SKIP() << "the game will not start with a faulty record (see ShippedRecords):\n" \
                         << faults_;                                                               \
    } while (0)
