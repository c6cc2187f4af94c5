#include "platform/core/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace nembor {

void lowerCurrentThreadPriority() {
    // On Linux the niceness belongs to each thread: PRIO_PROCESS with a thread id sets only it.
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, thread, std::min(now + 10, 19));
}

} // namespace nembor
