#include "commands/projection_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arithmetic/graph.h"

namespace spectral::search {

namespace {

// The largest sum of |r_p| over the points' double rows.
double largest_abs_sum(const search_points& points) {
  double most = 0;
  const int n = points.dimension();
  double r[max_order];
  for (std::size_t g = 0; g < points.size(); ++g) {
    points.row(g, r);
    double sum = 0;
    for (int p = 0; p < n; ++p) sum += std::fabs(r[p]);
    most = std::max(most, sum);
  }
  return most;
}

}  // namespace

// The margin.  Let u = 2^-53, r_a the double rows, A the largest sum of
// |r_ap| over the points, P_t(a) = s.r_a the exact projection and p(a) the
// computed one.  The block's first vector is an n-term sum: |p - P| <=
// (n - 1) u A (to first order; every factor below carries 1.01 for the
// higher orders, n <= 62).  Each of at most 63 Gray steps adds +-2 r_ap,
// exact operands, one rounding of a value at most A: after them
// |p - P| <= (n + 63) u A 1.01 =: E.  The gap g = fl(p(a) - p(b)) rounds
// once more, by at most u (2A + 2E), so
//
//   |g - s.(r_a - r_b)| <= (2n + 128) u A 1.01.
//
// s.(r_a - r_b) is at most delta(a, b) = sum |r_ap - r_bp|, with equality at
// the pair's canonical vector (a on top).  The points' contract bounds by
// slack() how far the exact distance d lies from a double sum of those n
// terms, which itself lies within 2n u A 1.01 of delta.  So at the
// canonical vector g >= d - slack - (4n + 128) u A 1.01, and at every vector
// g <= d + slack + (4n + 128) u A 1.01.  For n <= 62 that is below
// slack + 512 u A' for the computed A' (off A by n u relative), and the
// threshold's own roundings (threshold_below) add at most 9 u A: the margin
// slack + 2^-44 A' stays strictly above both together.
projection_sweep::projection_sweep(const search_points& points)
    : points_(points), dimension_(std::max(1, points.dimension())) {
  sign_vectors_ = dimension_ - 1 <= 62 ? std::uint64_t{1} << (dimension_ - 1) : 0;
  block_size_ = std::min<std::uint64_t>(std::max<std::uint64_t>(sign_vectors_, 1), std::uint64_t{1} << block_bits);
  margin_ = points.slack() + std::ldexp(largest_abs_sum(points), -44);
}

double projection_sweep::threshold_below(long double distance) const {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (std::isinf(distance)) return distance < 0 ? -infinity : infinity;
  // Beyond 4A no pair lies at or above the threshold (d <= 2A + slack), and
  // a threshold that high keeps none; below -4A every pair passes alike.
  return static_cast<double>(distance) - margin_;
}

void projection_sweep::project(std::uint64_t block, std::size_t first, std::size_t last, double* out) const {
  const int n = points_.dimension();
  const std::size_t count = last - first;
  const std::uint64_t base_vector = block * block_size_;
  const int flips = block_size_ > 1 ? __builtin_ctzll(block_size_) : 0;
  double twice[block_bits][chunk];
  double at[chunk];
  double r[max_order];
  for (std::size_t q = 0; q < chunk; ++q) {
    if (q >= count) {
      at[q] = 0;
      for (int b = 0; b < flips; ++b) twice[b][q] = 0;
      continue;
    }
    points_.row(first + q, r);
    double sum = r[0];
    for (int p = 1; p < n; ++p) sum += (base_vector >> (p - 1) & 1) != 0 ? -r[p] : r[p];
    at[q] = sum;
    for (int b = 0; b < flips; ++b) twice[b][q] = 2 * r[b + 1];
  }
  for (std::uint64_t k = 0;; ++k) {
    const std::uint64_t gray = k ^ (k >> 1);
    double* row = out + gray * chunk;
    for (std::size_t q = 0; q < chunk; ++q) row[q] = at[q];
    if (k + 1 == block_size_) return;
    const int b = __builtin_ctzll(k + 1);
    const double* step = twice[b];
    if (((gray ^ (std::uint64_t{1} << b)) >> b & 1) != 0) {
      for (std::size_t q = 0; q < chunk; ++q) at[q] -= step[q];
    } else {
      for (std::size_t q = 0; q < chunk; ++q) at[q] += step[q];
    }
  }
}

projection_sweep::attained projection_sweep::canonical(std::size_t i, std::size_t j) const {
  double x[max_order];
  double y[max_order];
  points_.row(i, x);
  points_.row(j, y);
  const bool negated = x[0] < y[0];
  std::uint64_t vector = 0;
  for (int p = 1; p < points_.dimension(); ++p) {
    // s_p = -1 where x_p < y_p (before the negation), +1 where equal.
    if ((x[p] < y[p]) != negated) vector |= std::uint64_t{1} << (p - 1);
  }
  return {vector, !negated};
}

}  // namespace spectral::search
