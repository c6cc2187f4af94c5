#pragma once

// What benches that measure each case in a process of its own share: the peak memory of this
// process, and running this program again for one case.

#include <QStringList>

namespace nembor::bench {

// The peak resident size of this process in MiB ("VmHWM" of /proc/self/status), -1 when unknown.
// Not getrusage's ru_maxrss: Linux carries that over an exec from the process that started this
// one.
double peakResidentMebibytes();

// Runs this program again with `arguments`, its output going to this one's; true when it ended
// normally with status 0.
bool runThisProgram(const QStringList& arguments);

} // namespace nembor::bench
