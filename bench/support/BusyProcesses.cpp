#include "support/BusyProcesses.h"

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nembor::bench {

BusyProcesses::BusyProcesses(int count, unsigned limitSeconds) {
    const pid_t parent = getpid();
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child < 0) {
            std::perror("busy process not started");
            break;
        }
        if (child == 0) {
            // Only async-signal-safe calls here: the parent may have other threads.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(0); // the bench ended before the line above
            signal(SIGALRM, SIG_DFL);
            alarm(limitSeconds);
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        children_.push_back(child);
    }
}

BusyProcesses::~BusyProcesses() {
    for (const pid_t child : children_)
        kill(child, SIGKILL);
    for (const pid_t child : children_)
        waitpid(child, nullptr, 0);
}

} // namespace nembor::bench
