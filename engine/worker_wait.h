// The lock and the wake-up signal that the worker threads of a run wait on. On Windows they
// are the system's slim lock and condition variable: the threads runtime's condition
// variables wait on kernel semaphores, a round trip to the system for every wait and wake
// (under Wine, to its server process), which made a job on seven workers cost a millisecond
// against a tenth of one on Linux. Elsewhere they are the standard library's.
#pragma once

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace lintavor {

// Held with std::lock_guard; not recursive.
class TWaitLock {
 public:
  void lock();
  void unlock();

 private:
  friend class TWaitSignal;
#ifdef _WIN32
  void* srw_ = nullptr;  // the SRWLOCK: one pointer, null when free
#else
  std::mutex mutex_;
#endif
};

class TWaitSignal {
 public:
  // With lock held: waits until ready() holds, lock released meanwhile and held again when
  // it returns.
  template <class Ready>
  void Wait(TWaitLock& lock, const Ready& ready) {
    while (!ready()) Sleep(lock);
  }
  // Wakes every thread waiting; the lock need not be held.
  void WakeAll();

 private:
  // Releases lock, waits for a wake-up (or a spurious one) and takes lock again.
  void Sleep(TWaitLock& lock);
#ifdef _WIN32
  void* condition_ = nullptr;  // the CONDITION_VARIABLE: one pointer, null when unused
#else
  std::condition_variable condition_;
#endif
};

#ifndef _WIN32
inline void TWaitLock::lock() { mutex_.lock(); }
inline void TWaitLock::unlock() { mutex_.unlock(); }

inline void TWaitSignal::WakeAll() { condition_.notify_all(); }

inline void TWaitSignal::Sleep(TWaitLock& lock) {
  std::unique_lock<std::mutex> held(lock.mutex_, std::adopt_lock);
  condition_.wait(held);
  held.release();
}
#endif

}  // namespace lintavor
