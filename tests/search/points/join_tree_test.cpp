// A join tree built on several threads is the tree built on one, node for
// node: the same splits, numbers, bounds and leaf order, so the walk finds
// the same pairs in the same order whatever the threads.
#include "points/join_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "points/search_points.h"

namespace spectral::search {
namespace {

// Rows held as floats, offered as floats or only as doubles.
class float_points : public search_points {
 public:
  float_points(std::vector<float> rows, int dimension, bool as_floats)
      : rows_(std::move(rows)), dimension_(dimension), as_floats_(as_floats) {}
  std::size_t size() const override { return rows_.size() / static_cast<std::size_t>(dimension_); }
  int dimension() const override { return dimension_; }
  void row(std::size_t graph, double* out) const override {
    for (int p = 0; p < dimension_; ++p) out[p] = rows_[graph * static_cast<std::size_t>(dimension_) + p];
  }
  std::int64_t trace_ticks(std::size_t) const override { return 0; }
  double slack() const override { return 0; }
  long double distance(std::size_t a, std::size_t b) const override {
    long double sum = 0;
    for (int p = 0; p < dimension_; ++p) {
      sum += std::fabs(static_cast<long double>(rows_[a * dimension_ + p]) - rows_[b * dimension_ + p]);
    }
    return sum;
  }
  const float* float_rows() const override { return as_floats_ ? rows_.data() : nullptr; }

 private:
  std::vector<float> rows_;
  int dimension_;
  bool as_floats_;
};

// count points of 6 coordinates: a third of them copies of a few, the
// first coordinate one of three values (ties in nearly every split on
// it), the others spread out or on a coarse grid.
std::vector<float> tie_heavy_rows(std::size_t count, std::mt19937& random) {
  constexpr int dimension = 6;
  std::vector<float> rows(count * dimension);
  std::uniform_int_distribution<int> three(0, 2);
  std::uniform_int_distribution<int> grid(0, 40);
  std::uniform_real_distribution<float> spread(-3.0F, 9.0F);
  for (std::size_t k = 0; k < count; ++k) {
    float* row = rows.data() + k * dimension;
    if (k >= 20 && k % 3 == 0) {
      std::copy_n(rows.data() + (k % 20) * dimension, dimension, row);
      continue;
    }
    row[0] = static_cast<float>(three(random));
    for (int p = 1; p < dimension; ++p) row[p] = p % 2 == 0 ? spread(random) : 0.25F * grid(random);
  }
  return rows;
}

// The points named in a shuffled order, one in seven left out.
std::vector<std::uint32_t> shuffled_ids(std::size_t count, std::mt19937& random) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t g = 0; g < count; ++g) {
    if (g % 7 != 3) ids.push_back(g);
  }
  std::shuffle(ids.begin(), ids.end(), random);
  return ids;
}

template <typename value>
void check_same_on_every_thread_count(bool as_floats) {
  std::mt19937 random(2718);
  // From empty and a single leaf, past a top split into leaves, to trees
  // whose subtrees are built on different threads.
  for (const std::size_t count : {0U, 1U, 14U, 40U, 300U, 6000U}) {
    const float_points points(tie_heavy_rows(count, random), 6, as_floats);
    const std::vector<std::uint32_t> ids = shuffled_ids(count, random);
    const join_tree<value> alone(points, ids, 1);
    for (const int threads : {2, 3, 8}) {
      EXPECT_TRUE(join_tree<value>(points, ids, threads) == alone) << count << " points, " << threads << " threads";
    }
    // The comparison sees a difference: the same points named in another
    // order make another tree.
    if (count > 14) {
      std::vector<std::uint32_t> reversed(ids.rbegin(), ids.rend());
      EXPECT_FALSE(join_tree<value>(points, reversed, 2) == alone) << count << " points";
    }
  }
}

TEST(JoinTree, FloatRowsGiveTheSameTreeOnAnyThreads) { check_same_on_every_thread_count<float>(true); }

TEST(JoinTree, DoubleRowsGiveTheSameTreeOnAnyThreads) { check_same_on_every_thread_count<double>(false); }

}  // namespace
}  // namespace spectral::search
