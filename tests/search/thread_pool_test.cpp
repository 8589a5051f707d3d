/*
 * Checks with one, two and four threads that a parallel run covers its whole index range once and
 * rethrows a worker's exception to the caller.
 */
#include "thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace spectral_search {
namespace {

TEST(ThreadPool, EveryIndexOnceAndTheFailureCarriedBack) {
  for (const int threads : {1, 2, 4}) {
    thread_pool pool(threads);
    // Atomic counters, so an index handed out twice shows as 2 instead of being a data race.
    std::vector<std::atomic<int>> seen(1000);
    pool.run(seen.size(), 7, [&](std::size_t first, std::size_t last, int worker) {
      ASSERT_GE(worker, 0);
      ASSERT_LT(worker, threads);
      for (std::size_t k = first; k < last; ++k) ++seen[k];
    });
    for (const auto& s : seen) ASSERT_EQ(s.load(), 1);

    EXPECT_THROW(pool.run(100, 1,
                          [](std::size_t first, std::size_t, int) {
                            // This needs a range that starts exactly at 42, hence the 1 passed
                            // above.
                            if (first == 42) throw std::runtime_error("graph 43");
                          }),
                 std::runtime_error);
    // The pool is usable after a failure.
    std::atomic<int> total{0};
    pool.run(10, 3, [&](std::size_t first, std::size_t last, int) { total += static_cast<int>(last - first); });
    EXPECT_EQ(total.load(), 10);
  }
}

}  // namespace
}  // namespace spectral_search
