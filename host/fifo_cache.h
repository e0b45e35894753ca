// meshoptimizer's FIFO model of a post-transform vertex cache (meshopt_analyzeVertexCache
// without warps or primitive groups), fed one triangle at a time, so that a triangle order
// is measured without a list of it: 4 bytes per vertex instead of 12 per triangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvu {

class FifoCache {
 public:
  // A cache of size entries (3 or more) over vertices 0 to vertices - 1.
  FifoCache(std::size_t vertices, unsigned size)
      : stamps_(vertices, 0), size_(size), now_(size + 1) {}

  // Draws the triangle a, b, c; every index below the vertex count.
  void Add(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    Touch(a);
    Touch(b);
    Touch(c);
    ++triangles_;
  }

  // Vertices transformed per triangle drawn, as meshoptimizer gives it; 0 before any.
  float Acmr() const {
    return triangles_ == 0 ? 0 : static_cast<float>(transformed_) / static_cast<float>(triangles_);
  }

  // Vertices transformed per vertex drawn at least once; 0 before any.
  float Atvr() const {
    std::size_t drawn = 0;
    for (const std::uint32_t s : stamps_) drawn += s > 0;
    return drawn == 0 ? 0 : static_cast<float>(transformed_) / static_cast<float>(drawn);
  }

 private:
  void Touch(std::uint32_t v) {
    if (now_ - stamps_[v] > size_) {
      stamps_[v] = now_++;
      ++transformed_;
    }
  }

  std::vector<std::uint32_t> stamps_;  // when each vertex last entered the cache, 0: never
  unsigned size_;
  std::uint32_t now_;
  std::uint64_t transformed_ = 0;
  std::size_t triangles_ = 0;
};

}  // namespace orvu
