// The points' projections onto the sign vectors, the far pairs' one
// coordinate.
//
// For rows x, y in R^n the L1 distance is a largest projection:
//
//   |x - y|_1 = max over s in {+1, -1}^n of s.(x - y),
//
// reached at s_p = sign(x_p - y_p).  So for every s, s.x - s.y <= |x - y|_1,
// and a pair at distance d has some s with s.x - s.y = d: the pairs far
// apart are, for some s, a point near the top of the projection s.x and a
// point near its bottom.  s and -s give the same pairs with their ends
// swapped, so only the 2^(n-1) vectors with s_0 = +1 are swept; vector t
// (0 <= t < 2^(n-1)) has s_p = -1 for p >= 1 exactly when bit p - 1 of t is
// set.
//
// Each pair of rows has one sign vector it is counted at (canonical): that
// of x_i - x_j for its earlier row i, with +1 where the two are equal,
// negated when its first sign is -1; the pair's top end (the larger
// projection) is then i, or j when negated.  A search that keeps a pair
// only at its canonical vector and ends finds each pair once.
//
// The projections are doubles of the points' double rows, a block of 64
// sign vectors at a time: the block's first vector summed over the n
// coordinates, then each next vector of the block in Gray-code order, which
// flips one sign: s.x -+ 2 x_p, one rounding a step.
#ifndef SPECTRAL_SEARCH_COMMANDS_PROJECTION_SWEEP_H
#define SPECTRAL_SEARCH_COMMANDS_PROJECTION_SWEEP_H

#include <cstddef>
#include <cstdint>

#include "points/search_points.h"
#include "progress_board.h"

namespace spectral::search {

class projection_sweep {
 public:
  // The points projected at once, and the most sign vectors of a block.
  static constexpr std::size_t chunk = 128;
  static constexpr int block_bits = 6;

  explicit projection_sweep(const search_points& points);

  // 2^(n-1) for n the points' dimension (0 when it would not fit in 62 bits).
  std::uint64_t sign_vectors() const { return sign_vectors_; }
  std::uint64_t block_size() const { return block_size_; }
  std::uint64_t blocks() const { return sign_vectors_ / block_size_; }
  std::size_t points() const { return points_.size(); }

  // A bound, strictly above the worst case, on how far a computed gap
  // fl(p(a) - p(b)) of two projections may lie below the exact distance of
  // a and b at their canonical vector, and how far it may lie above it at
  // any vector (projection_sweep.cpp has the proof).
  double margin() const { return margin_; }
  // The computed gap every pair at exact distance d >= distance exceeds at
  // its canonical vector: distance in double less the margin (-infinity
  // for -infinity).
  double threshold_below(long double distance) const;

  // out[k * chunk + q]: point (first + q)'s projection onto sign vector
  // block * block_size() + k, for q < last - first <= chunk.
  void project(std::uint64_t block, std::size_t first, std::size_t last, double* out) const;

  // Where the pair of points i < j is counted: its canonical sign vector,
  // and whether i is its top end.
  struct attained {
    std::uint64_t vector;
    bool first_on_top;
  };
  attained canonical(std::size_t i, std::size_t j) const;

  // Where the sweeps over these projections are shown, as graph_input
  // counts its graphs: null (the default), nowhere.  Not owned.
  void count_into(spectral::console::progress_board* board) { progress_ = board; }
  spectral::console::progress_board* progress() const { return progress_; }

 private:
  const search_points& points_;
  int dimension_;
  std::uint64_t sign_vectors_;
  std::uint64_t block_size_;
  double margin_;
  spectral::console::progress_board* progress_ = nullptr;
};

}  // namespace spectral::search

#endif
