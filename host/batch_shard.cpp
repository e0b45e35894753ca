#include "host/batch_shard.h"

#include <cstdint>
#include <filesystem>

namespace orvu {

bool InShard(const std::string& relative, Shard shard) {
  if (shard.count <= 1) return true;
  std::filesystem::path stem = relative;
  stem.replace_extension();
  // FNV-1a over the bytes, then a finaliser that spreads them over the low bits the
  // remainder takes.
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : stem.string()) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h % static_cast<std::uint64_t>(shard.count) == static_cast<std::uint64_t>(shard.index - 1);
}

}  // namespace orvu
