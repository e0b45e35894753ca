// What orvu tidies when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends it: the temporary files it is
// writing are removed and the workers it runs are ended and waited for, so that an
// interrupted run leaves no part-written file behind. The process then ends by the signal.
// The lists live in fixed tables the handler reads without locks or allocation.
#pragma once

#include <sys/types.h>

namespace orvu {

// Removes path (which must stay valid until forgotten) if a signal ends orvu. Returns the
// slot for ForgetOnSignal. Throws Error when too many files are being written at once.
int RemoveOnSignal(const char* path);
// Ends the worker (with the same signal) and waits for it if a signal ends orvu.
int EndOnSignal(pid_t pid);
// Takes the file or worker of slot off the lists.
void ForgetOnSignal(int slot);

// From now on the first signal ends the workers and removes the files as before but is
// kept instead of ending orvu, so that a batch can still report what finished; a second
// signal ends orvu at once.
void DeferSignals();
// The signal kept since DeferSignals, or 0.
int PendingSignal();
// Ends orvu by sig as if it had not been caught.
[[noreturn]] void EndBySignal(int sig);

}  // namespace orvu
