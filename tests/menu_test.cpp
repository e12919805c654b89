#include <gtest/gtest.h>

#include "support/harness.hpp"

using testing_support::Harness;

TEST(Menu, OpensAtStartAndSavesOnEverySystemEventButTheStart) {
    Harness h;
    auto st = h.state();
    EXPECT_EQ(st["scene"], "menu2");
    EXPECT_TRUE(Harness::only(h.events(), "save").empty());
    auto evs = h.run("system applicationSuspend");
    EXPECT_EQ(Harness::only(evs, "save").size(), 4u);
}
