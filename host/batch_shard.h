// A batch's share of its inputs, so that runs on many machines divide a library between
// them without talking to each other.
#pragma once

#include <string>

namespace orvu {

// Share index of count (1 <= index <= count); 1/1 takes every input.
struct Shard {
  int index = 1, count = 1;
};

// Whether the input at relative (its path below the INPUT given) falls in shard: by a
// stable hash of that path without its extension, so that the share depends on no order,
// machine or other shard, and inputs that would write the same output share a shard.
bool InShard(const std::string& relative, Shard shard);

}  // namespace orvu
