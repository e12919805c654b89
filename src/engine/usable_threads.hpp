#pragma once
// How many threads a pool of this process should run: the CPUs the process may run on (as
// taskset, a cgroup's cpuset or a small virtual machine allow), not the machine's cores, so that
// on one CPU nothing waits for a thread that cannot run. Every pool is sized by it.

namespace engine {

// At least 1, at most kMostThreads.
unsigned usableThreads();

// Beyond this many the pools gain nothing on the machines tried: the records' check has too few
// files to share out, and the picture reader waits for its one inflating thread.
constexpr unsigned kMostThreads = 8;

}  // namespace engine
