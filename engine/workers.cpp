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
    if (end != text && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, kMaxParts));
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(std::min<unsigned>(hardware, kDefaultMaxThreads));
}

int PartsFor(int max_parts, std::int64_t work, std::int64_t min_part) {
  const std::int64_t by_work = work / std::max<std::int64_t>(min_part, 1);
  return static_cast<int>(std::clamp<std::int64_t>(
      std::min<std::int64_t>({by_work, max_parts, kMaxParts}), 1, kMaxParts));
}

void CopyInParts(void* dst, const void* src, std::size_t bytes, int threads) {
  if (bytes == 0) return;
  const int parts = PartsFor(2 * threads, static_cast<std::int64_t>(bytes), kMinCopyPart);
  RunParts(parts, threads, [&](int p) {
    const TSlice s = Slice(static_cast<std::int64_t>(bytes), p, parts);
    std::memcpy(static_cast<unsigned char*>(dst) + s.First,
                static_cast<const unsigned char*>(src) + s.First,
                static_cast<std::size_t>(s.Last - s.First));
  });
}

}  // namespace lintavor
