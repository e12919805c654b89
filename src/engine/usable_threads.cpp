#include "engine/usable_threads.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace engine {

unsigned usableThreads() {
    unsigned n = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        n = static_cast<unsigned>(CPU_COUNT(&allowed));
    } else {
        // More CPUs than the set can name, or no such call: the machine's count is the best left.
        n = std::thread::hardware_concurrency();
    }
    return std::clamp(n, 1u, kMostThreads);
}

}  // namespace engine
