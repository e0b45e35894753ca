#include "engine/workers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

namespace lintavor {
namespace {

constexpr std::int64_t kMinCopyPart = std::int64_t{1} << 20;

// A thread that cannot be started is no error: its parts go to the other threads.
template <class Serve>
bool TryStart(std::thread& thread, const Serve& serve) {
  try {
    thread = std::thread(serve);
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int DefaultThreads() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(std::min<unsigned>(hardware, kDefaultMaxThreads));
}

int ThreadBudget() {
  // Read on every run, so that a host can change it between runs; the one setting the
  // module takes from outside its setup block.
  if (const char* text = std::getenv("LINTAVOR_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1)
      return static_cast<int>(std::min<long>(n, kMaxParts));
  }
  return DefaultThreads();
}

int PartsFor(int max_parts, std::int64_t work, std::int64_t min_part) {
  const std::int64_t by_work = work / std::max<std::int64_t>(min_part, 1);
  return static_cast<int>(std::clamp<std::int64_t>(
      std::min<std::int64_t>({by_work, max_parts, kMaxParts}), 1, kMaxParts));
}

TWorkers::~TWorkers() { JoinAll(); }

void TWorkers::Dismiss() {
  {
    const std::lock_guard<TWaitLock> lock(lock_);
    stop_ = true;
  }
  wake_.WakeAll();
}

void TWorkers::JoinAll() {
  int started = 0;
  {
    const std::lock_guard<TWaitLock> lock(lock_);
    stop_ = true;
    // Once the first worker has stopped starting others, no entry of workers_ changes.
    idle_.Wait(lock_, [this] { return !starting_; });
    started = started_;
  }
  wake_.WakeAll();
  for (int w = 0; w < started; ++w) workers_[w].join();
  const std::lock_guard<TWaitLock> lock(lock_);
  started_ = 0;
  wanted_ = 0;
  stop_ = false;
}

void TWorkers::Start(int wanted) {
  bool dismissed = false;
  {
    const std::lock_guard<TWaitLock> lock(lock_);
    dismissed = stop_;
  }
  if (dismissed) JoinAll();
  {
    const std::lock_guard<TWaitLock> lock(lock_);
    if (wanted <= wanted_) return;
    wanted_ = wanted;
    if (started_ > 0) {
      // The first worker starts the others.
      wake_.WakeAll();
      return;
    }
  }
  // Only this thread writes the first entry, and it joins it.
  const bool first = TryStart(workers_[0], [this] { Serve(0); });
  const std::lock_guard<TWaitLock> lock(lock_);
  if (first) {
    started_ = 1;
  } else {
    wanted_ = 0;
  }
}

void TWorkers::StartOthers(std::unique_lock<TWaitLock>& held) {
  starting_ = true;
  while (!stop_ && started_ < wanted_) {
    const int index = started_;
    held.unlock();
    std::thread thread;
    const bool started = TryStart(thread, [this, index] { Serve(index); });
    held.lock();
    if (!started) {
      wanted_ = started_;
      break;
    }
    workers_[index] = std::move(thread);
    ++started_;
  }
  starting_ = false;
  idle_.WakeAll();
}

void TWorkers::Post(int parts, const void* body, TCall call) {
  {
    const std::lock_guard<TWaitLock> lock(lock_);
    body_ = body;
    call_ = call;
    parts_ = parts;
    next_.store(0);
    ++generation_;
  }
  wake_.WakeAll();
  TakeParts();
  // Every part is taken by now, so no worker joins the job any more.
  const std::lock_guard<TWaitLock> lock(lock_);
  idle_.Wait(lock_, [this] { return inside_ == 0; });
}

void TWorkers::TakeParts() {
  for (int p = next_.fetch_add(1); p < parts_; p = next_.fetch_add(1)) call_(body_, p);
}

void TWorkers::Serve(int index) {
  // A worker started during a job joins it while parts are left.
  unsigned seen = 0;
  std::unique_lock<TWaitLock> held(lock_);
  for (;;) {
    // The first worker waits until the thread that started it has recorded it.
    const auto others_wanted = [&] { return index == 0 && started_ > 0 && started_ < wanted_; };
    wake_.Wait(lock_, [&] { return stop_ || generation_ != seen || others_wanted(); });
    if (stop_) return;
    if (others_wanted()) {
      StartOthers(held);
      continue;
    }
    seen = generation_;
    if (next_.load() >= parts_) continue;
    ++inside_;
    held.unlock();
    TakeParts();
    held.lock();
    if (--inside_ == 0) idle_.WakeAll();
  }
}

void CopyInParts(void* dst, const void* src, std::size_t bytes, TWorkers& workers) {
  if (bytes == 0) return;
  const int parts = PartsFor(2 * workers.Threads(), static_cast<std::int64_t>(bytes), kMinCopyPart);
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(static_cast<std::int64_t>(bytes), p, parts);
    std::memcpy(static_cast<unsigned char*>(dst) + s.First,
                static_cast<const unsigned char*>(src) + s.First,
                static_cast<std::size_t>(s.Last - s.First));
  });
}

}  // namespace lintavor
