#pragma once

// Background load for the benches that measure beside other work: `count` processes that keep one
// core each busy (spinning, no memory), started on construction and killed on destruction. They
// inherit the bench's processor affinity, end by themselves after `limitSeconds`, and are killed
// by the kernel if the bench dies first, so an interrupted bench leaves none behind.

#include <sys/types.h>

#include <vector>

namespace nembor::bench {

class BusyProcesses {
public:
    explicit BusyProcesses(int count, unsigned limitSeconds = 900);
    ~BusyProcesses();
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    int count() const { return int(children_.size()); }

private:
    std::vector<pid_t> children_;
};

} // namespace nembor::bench
