#include <windows.h>

#include "engine/worker_wait.h"

namespace lintavor {
namespace {

// Both system types are a single pointer, zero when initialised; they live in the members
// as such, so that the header needs no windows.h.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK Srw(void*& slot) { return reinterpret_cast<PSRWLOCK>(&slot); }
PCONDITION_VARIABLE Condition(void*& slot) { return reinterpret_cast<PCONDITION_VARIABLE>(&slot); }

}  // namespace

void TWaitLock::lock() { AcquireSRWLockExclusive(Srw(srw_)); }

void TWaitLock::unlock() { ReleaseSRWLockExclusive(Srw(srw_)); }

void TWaitSignal::WakeAll() { WakeAllConditionVariable(Condition(condition_)); }

void TWaitSignal::Sleep(TWaitLock& lock) {
  SleepConditionVariableSRW(Condition(condition_), Srw(lock.srw_), INFINITE, 0);
}

}  // namespace lintavor
