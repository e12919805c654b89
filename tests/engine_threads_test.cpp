// The pools are sized by the CPUs the process may run on, as taskset or a cgroup allows, not by
// the machine's cores.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <vector>

#include "engine/usable_threads.hpp"

namespace {

TEST(UsableThreads, CountsTheCpusAllowedNotTheMachinesCores) {
    cpu_set_t was;
    ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &was)) allowed.push_back(cpu);
    }
    ASSERT_FALSE(allowed.empty());
    for (size_t n = 1; n <= std::min<size_t>(allowed.size(), engine::kMostThreads + 1); ++n) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(engine::usableThreads(), std::min<unsigned>(n, engine::kMostThreads))
            << n << " CPUs allowed";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
}

}  // namespace
