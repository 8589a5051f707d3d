#include "points/work_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace spectral::search {
namespace {

// Every index exactly once, worker numbers within range, and a failure
// carried back to the caller.
TEST(WorkRanges, EveryIndexOnceAndTheFailureCarriedBack) {
  for (const int threads : {1, 2, 4}) {
    std::vector<std::atomic<int>> seen(1000);
    for_each_range(threads, seen.size(), 7, [&](std::size_t first, std::size_t last, int worker) {
      ASSERT_GE(worker, 0);
      ASSERT_LT(worker, threads);
      for (std::size_t k = first; k < last; ++k) ++seen[k];
    });
    for (const auto& s : seen) ASSERT_EQ(s.load(), 1);

    EXPECT_THROW(for_each_range(threads, 1000, 1,
                                [&](std::size_t first, std::size_t, int) {
                                  if (first == 42) throw std::runtime_error("graph 43");
                                }),
                 std::runtime_error);
  }
}

}  // namespace
}  // namespace spectral::search
