// The streaming FIFO cache against meshoptimizer's analyser, which it stands in for: the
// same figures, to the bit, for orders with reuse near and far, for several cache sizes.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <ostream>
#include <random>
#include <vector>

#include "host/fifo_cache.h"

namespace orvu {
namespace {

struct Order {
  const char* name;
  std::size_t vertices;
  std::size_t triangles;
  std::size_t window;  // indices come from the window of vertices behind the drawn ones
};

std::vector<unsigned int> MakeOrder(const Order& o, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<unsigned int> list;
  for (std::size_t t = 0; t < o.triangles; ++t) {
    const std::size_t base = t * o.vertices / o.triangles;
    for (int k = 0; k < 3; ++k) {
      const std::size_t back = random() % o.window;
      list.push_back(static_cast<unsigned int>(base >= back ? base - back : back % o.vertices));
    }
  }
  return list;
}

void PrintTo(const Order& c, std::ostream* os) { *os << c.name; }

class FifoCacheOrders : public testing::TestWithParam<Order> {};

TEST_P(FifoCacheOrders, GivesMeshoptimizersFigures) {
  const Order& o = GetParam();
  for (const unsigned size : {3u, 16u, 32u, 64u}) {
    const std::vector<unsigned int> list = MakeOrder(o, size);
    FifoCache cache(o.vertices, size);
    for (std::size_t i = 0; i < list.size(); i += 3) cache.Add(list[i], list[i + 1], list[i + 2]);
    const meshopt_VertexCacheStatistics s =
        meshopt_analyzeVertexCache(list.data(), list.size(), o.vertices, size, 0, 0);
    EXPECT_EQ(cache.Acmr(), s.acmr) << "cache of " << size;
    EXPECT_EQ(cache.Atvr(), s.atvr) << "cache of " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, FifoCacheOrders,
                         testing::Values(Order{"none", 10, 0, 1}, Order{"near", 5000, 10000, 12},
                                         Order{"far", 2000, 6000, 2000},
                                         Order{"unused_vertices", 9000, 1000, 40},
                                         Order{"one_vertex", 1, 50, 1}),
                         [](const testing::TestParamInfo<Order>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace orvu
