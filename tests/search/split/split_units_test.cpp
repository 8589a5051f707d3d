// How a run in parts is split over ranks, as units: the slices of a
// projection that below spreads its pairs over.
#include "split/below_by_projection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cluster/cluster.h"

namespace spectral::search {
namespace {

// The cuts' ends belong to the slice above, equal cuts leave a slice empty,
// and a graph reaches every slice that owns a graph within reach of it: the
// fault that would lose pairs across a cut.
TEST(ProjectionSlices, EveryValueWithinReachOfAnotherMeetsItInTheOwnersSlice) {
  const projection_slices fixed{{10, 20, 20, 30}};
  const std::vector<std::pair<std::int64_t, std::size_t>> owners = {
      {-5, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 3}, {29, 3}, {30, 4}, {1000, 4}};
  for (const auto& [p, slice] : owners) EXPECT_EQ(fixed.owner(p), slice) << p;
  EXPECT_EQ(fixed.reached(15, 6), (std::pair<std::size_t, std::size_t>{0, 3}));
  EXPECT_EQ(fixed.reached(15, 0), (std::pair<std::size_t, std::size_t>{1, 1}));

  // Values in clumps of repeats, cut in four by a sample of them.
  std::vector<std::int64_t> values;
  std::uint64_t state = 7;
  for (int k = 0; k < 5000; ++k) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    values.push_back(static_cast<std::int64_t>(state >> 40) % 700 - 350);
  }
  const single_process alone;
  const projection_slices cut = slices_of(values, 4, alone);
  ASSERT_EQ(cut.cuts.size(), 3U);
  std::vector<std::size_t> counts(4, 0);
  for (const std::int64_t v : values) ++counts[cut.owner(v)];
  for (const std::size_t c : counts) EXPECT_NEAR(static_cast<double>(c), 1250.0, 100.0);
  for (const std::int64_t reach : {std::int64_t{1}, std::int64_t{9}, std::int64_t{400}}) {
    for (std::int64_t a = -360; a <= 360; ++a) {
      for (std::int64_t b = a - reach + 1; b < a + reach; ++b) {
        const auto [first, last] = cut.reached(b, reach);
        EXPECT_TRUE(first <= cut.owner(a) && cut.owner(a) <= last) << a << " " << b << " " << reach;
      }
    }
  }
}

}  // namespace
}  // namespace spectral::search
