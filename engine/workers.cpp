#include "engine/workers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lintavor {
namespace {

constexpr std::int64_t kMinCopyPart = std::int64_t{1} << 20;

}  // namespace

int ThreadBudget() {
  // Read on every run, so that a host can change it between runs; the one setting the
  // module takes from outside its setup block.
  if (const char* text = std::getenv("LINTAVOR_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1)
      return static_cast<int>(std::min<long>(n, kMaxParts));
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(std::min<unsigned>(hardware, kDefaultMaxThreads));
}

int PartsFor(int max_parts, std::int64_t work, std::int64_t min_part) {
  const std::int64_t by_work = work / std::max<std::int64_t>(min_part, 1);
  return static_cast<int>(std::clamp<std::int64_t>(
      std::min<std::int64_t>({by_work, max_parts, kMaxParts}), 1, kMaxParts));
}

TWorkers::~TWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (int w = 0; w < started_; ++w) workers_[w].join();
}

void TWorkers::Start(int wanted) {
  for (; started_ < wanted; ++started_) {
    try {
      // Only the calling thread posts jobs, so generation_ is read here without the lock.
      workers_[started_] = std::thread([this, seen = generation_] { Serve(seen); });
    } catch (const std::system_error&) {
      return;
    } catch (const std::bad_alloc&) {
      return;
    }
  }
}

void TWorkers::Post(int parts, const void* body, TCall call) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    body_ = body;
    call_ = call;
    parts_ = parts;
    next_.store(0);
    pending_ = started_;
    ++generation_;
  }
  wake_.notify_all();
  TakeParts();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
}

void TWorkers::TakeParts() {
  for (int p = next_.fetch_add(1); p < parts_; p = next_.fetch_add(1)) call_(body_, p);
}

void TWorkers::Serve(unsigned seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    TakeParts();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--pending_ == 0) done_.notify_one();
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
