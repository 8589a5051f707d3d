#include "commands/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "error.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// Pairs are compared in ticks: the integer distance s = sum |k_p - l_p| is
// exact in double (every term and partial sum is an integer below 2^53), and
// the x87 distance d satisfies |d 10^12 - s| < 0.1 (the roundings of
// exact_spectrum.h and the n additions at 2^-64 relative).  The edge
// a_k = k * edge_step, edge_step = width 10^12 rounded to double, is within
// edge_error of edge(k) 10^12: edge(k) is k width rounded at 2^-64, width
// 10^12 is rounded at 2^-64 and then 2^-53, and k * edge_step at 2^-53, so
// |a_k - edge(k) 10^12| <= (2 2^-53 + 2 2^-64)(1 + 2^-52) a_k, and below
// 2.5e-16 times the greatest edge.  A sum more than 0.1 + edge_error from
// both edges of its bin therefore has its exact distance in that bin too;
// the margin is 2 ticks (more only for spectra near the 2^53 limit).
// Other pairs, and pairs whose quick bin guess is off, are decided on the
// exact distance.
constexpr std::size_t block = 256;
// Exact distances taken together: the x87 stack holds the six sums, the
// graph's own value and the term.
constexpr std::size_t group = 6;

// Four doubles, for the loops the compiler does not vectorise by itself.
typedef double four_doubles __attribute__((vector_size(32)));
typedef std::int64_t four_integers __attribute__((vector_size(32)));

// sums[t] = sum over p of |columns[p n + t] - own[p]| for t < m: the tick
// distances from one graph to m consecutive others, eight at a time with
// the sums held in registers over the coordinates.  Built for AVX2 as well
// where the processor has it (exact either way: integers below 2^53).
__attribute__((target_clones("avx2", "default"))) void tick_sums(const double* columns, std::size_t n,
                                                                 const double* own, int dim, std::size_t m,
                                                                 double* sums) {
  // |v|: v without its sign bits.
  const four_integers magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  std::size_t t = 0;
  for (; t + 8 <= m; t += 8) {
    four_doubles low = {0, 0, 0, 0};
    four_doubles high = {0, 0, 0, 0};
    for (int p = 0; p < dim; ++p) {
      const double* column = columns + static_cast<std::size_t>(p) * n + t;
      four_doubles a;
      four_doubles b;
      std::memcpy(&a, column, sizeof a);
      std::memcpy(&b, column + 4, sizeof b);
      const double x = own[p];
      low += reinterpret_cast<four_doubles>(reinterpret_cast<four_integers>(a - x) & magnitude);
      high += reinterpret_cast<four_doubles>(reinterpret_cast<four_integers>(b - x) & magnitude);
    }
    std::memcpy(sums + t, &low, sizeof low);
    std::memcpy(sums + t + 4, &high, sizeof high);
  }
  for (; t < m; ++t) {
    double s = 0;
    for (int p = 0; p < dim; ++p) s += std::fabs(columns[static_cast<std::size_t>(p) * n + t] - own[p]);
    sums[t] = s;
  }
}

// How a pair is decided: on its tick sum, on the exact distance against
// one edge, or on the exact distance from a guessed bin.
enum : std::uint8_t { by_ticks, by_edge, by_guess };

// 1 or 0 for a condition, as the bits of 1.0 under a mask: the form the
// vectoriser turns into one AND with the comparison's mask.
__attribute__((always_inline)) inline double flag(bool condition) {
  const std::int64_t bits = -static_cast<std::int64_t>(condition) & 0x3ff0000000000000;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// For each tick sum its code, 4 slot + how: how it is decided, and slot,
// the bin for by_ticks, else the edge k nearest the sum.  The edges are
// taken as a_k = k * edge_step in double (edge_step the bin width in ticks,
// rounded), within edge_error of edge(k) 10^12 (see the histogram_count constructor).  A sum
// is placed by its ticks when it lies more than the margin inside the bin
// k - 1 or k, so that the exact distance is surely there too; by_edge is
// for sums within the margin of edge k when edge_decides.  A loop in
// doubles alone, without branches or table look-ups, that vectorises; the
// code, a whole number below 2^51, is read off the bits of code + 2^52.
__attribute__((target_clones("avx2", "default"))) void place_sums(const double* sums, std::size_t m, double per_bin,
                                                                  double edge_step, double margin, double last_bin,
                                                                  bool edge_decides, std::int64_t* code_of) {
  const double near_decides = edge_decides ? 1 : 0;
  for (std::size_t t = 0; t < m; ++t) {
    const double s = sums[t];
    // The edge nearest s: s / width rounded to a whole number (any would
    // do; the tests below hold for whichever it is).
    double k = (s * per_bin + 0x1p52) - 0x1p52;
    k = k - flag(k > last_bin) * (k - last_bin);
    const double e = k * edge_step;
    // s >= 0 = a_0, so the bin is at least 0.
    const double below = flag(s < e);
    const double bin = k - below;
    const double low = bin * edge_step;
    const double high = (bin + 1) * edge_step;
    const double sure = flag((low + margin < s) & (s + margin < high));
    const double near = flag((s - e <= margin) & (e - s <= margin));
    const double how = (1 - sure) * (by_guess - near * near_decides);
    const double code = (k - below * sure) * 4 + how + 0x1p52;
    std::int64_t bits;
    std::memcpy(&bits, &code, sizeof bits);
    code_of[t] = bits - 0x4330000000000000;
  }
}

// place_sums for wide bins (see wide_bins in the histogram_count constructor), where the
// nearest edge k alone decides: a sum more than the margin from a_k is
// surely in bin k - 1 or k by its side of a_k, and a sum within the margin
// is by_edge.  Half the operations of place_sums.
__attribute__((target_clones("avx2", "default"))) void place_sums_wide(const double* sums, std::size_t m,
                                                                       double per_bin, double edge_step,
                                                                       double margin, double last_bin,
                                                                       std::int64_t* code_of) {
  for (std::size_t t = 0; t < m; ++t) {
    const double s = sums[t];
    double k = (s * per_bin + 0x1p52) - 0x1p52;
    k = k - flag(k > last_bin) * (k - last_bin);
    const double d = s - k * edge_step;
    const double sure = flag(std::fabs(d) > margin);
    const double below = flag(d < 0);
    const double code = (k - below * sure) * 4 + (1 - sure) * by_edge + 0x1p52;
    std::int64_t bits;
    std::memcpy(&bits, &code, sizeof bits);
    code_of[t] = bits - 0x4330000000000000;
  }
}

// The float filter in front of the tick sums, for wide bins.  Each
// coordinate is held as x_p = fl32(fl64(t_p * per_bin)), the tick t_p in
// bins; a pair's float sum f = fl32 sum of |fl32(x_p - y_p)| then lies
// within float_error of s / edge_step, s the pair's tick sum.  With
// u = 2^-24, X_p = t_p / edge_step and M a bound on the sum over p of
// |X_p| + |Y_p| (the coordinates of both graphs):
//   |x_p - X_p| <= v |X_p|, v = (1 + 2^-53)^2 (1 + u) - 1 < 1.0000001 u;
//   |fl32(x_p - y_p) - (x_p - y_p)| <= u |x_p - y_p|;
//   the sum of k = used terms in any order is within gamma_(k-1) =
//   (k - 1) u / (1 - (k - 1) u) of the exact sum of the rounded terms;
// so |f - s / edge_step| <= (u (1 + v) + 2 v + gamma (1 + u)(1 + v)) M,
// below (used + 3) u M for used <= 32.  A pair whose f lies more than
// float_error + edge_gap inside bin k = floor(f), edge_gap covering the
// margin and the rounding of a_k and a_(k+1) (in bins), has
// a_k + margin < s < a_(k+1) - margin; place_sums_wide then finds it sure
// and in bin k (its nearest edge is a_k or a_(k+1), k + 1 <= last_bin), so
// the float filter places it where the tick sums would, and it counts among
// the pairs decided on their ticks as before.  The others go through the
// tick sums as if there were no filter.
typedef float sixteen_floats __attribute__((vector_size(64)));
typedef std::int32_t sixteen_integers __attribute__((vector_size(64)));

// float_sums[t] = the float sum of |columns[p n + t] - own[p]| for t < m,
// sixteen at a time; the tail one by one, in the same order of p.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void float_sums(const float* columns, std::size_t n,
                                                                                    const float* own, int dim,
                                                                                    std::size_t m, float* sums) {
  const sixteen_floats none = {};
  // |v|: v without its sign bits.
  const sixteen_integers magnitude = none < 1 ? INT32_MAX : 0;
  std::size_t t = 0;
  for (; t + 16 <= m; t += 16) {
    sixteen_floats sum = none;
    for (int p = 0; p < dim; ++p) {
      sixteen_floats a;
      std::memcpy(&a, columns + static_cast<std::size_t>(p) * n + t, sizeof a);
      sum += reinterpret_cast<sixteen_floats>(reinterpret_cast<sixteen_integers>(a - own[p]) & magnitude);
    }
    std::memcpy(sums + t, &sum, sizeof sum);
  }
  for (; t < m; ++t) {
    float sum = 0;
    for (int p = 0; p < dim; ++p) sum += std::fabs(columns[static_cast<std::size_t>(p) * n + t] - own[p]);
    sums[t] = sum;
  }
}

// For each float sum its bin k = floor(f) where f lies more than `inside`
// from both of the bin's edges and k < last_bin, else -1; returns how many
// were -1.  floor(f) - f is exact for 0 <= f < 2^23.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) std::size_t float_bins(const float* sums,
                                                                                           std::size_t m, float inside,
                                                                                           std::int32_t last_bin,
                                                                                           std::int32_t* bin_of) {
  std::size_t unsure = 0;
  for (std::size_t t = 0; t < m; ++t) {
    const float f = sums[t];
    const std::int32_t k = static_cast<std::int32_t>(f);
    const float part = f - static_cast<float>(k);
    const bool sure = (part > inside) & (part < 1 - inside) & (k < last_bin);
    bin_of[t] = sure ? k : -1;
    unsure += !sure;
  }
  return unsure;
}

// The bin of an exact distance d from a guess k at most a few bins off.
inline std::size_t bin_from_guess(long double d, std::size_t k, const long double* edges, std::size_t bin_count) {
  while (k > 0 && d < edges[k]) --k;
  while (k + 1 < bin_count && d >= edges[k + 1]) ++k;
  if (d >= edges[k + 1]) throw spectral::error::failure("a distance beyond the bins");
  return k;
}

// What every worker reads, passed by value so that the compiler knows the
// counts written cannot change it.  The pairs are those of a graph of rows
// with a graph of cols: within one block (rows == cols) the pairs i < j,
// across two blocks every pair.
struct histogram_work {
  int used;           // coordinates that vary
  std::size_t row;    // doubles in a row of exact
  std::size_t bins;
  double last_bin;
  bool edge_decides;
  bool wide_bins;
  double per_bin;
  double edge_step;
  double margin;
  bool within;
  std::size_t row_count;
  const double* tick_rows;  // the ticks of rows, graph by graph
  const double* row_exact;
  std::size_t n;            // graphs of cols
  const double* columns;    // the ticks of cols, coordinate by coordinate
  const double* exact;      // the x87 values of cols
  const double* edge_hi;
  const double* edge_lo;
  const long double* edges;
  bool float_filter;
  float float_inside;       // float_error + edge_gap, in bins
  const float* float_rows;  // the rows' coordinates in bins, graph by graph
  const float* float_columns;  // the cols' coordinates in bins, coordinate by coordinate
};

// One component of graph r's exact value, the sum of its two doubles (the
// x87 value split into a double and its remainder).
[[gnu::always_inline]] inline long double exact_value(const double* r, int q, int used) {
  return static_cast<long double>(r[q]) + static_cast<long double>(r[used + q]);
}

// The exact distance of the row `own` to graph r: exact_distance's sum in
// its order, own's value minus r's, its first term taken as is (0 + t is
// t).  |x - y| and |y - x| are the same double, so the sum does not depend
// on which graph comes first.
[[gnu::always_inline]] inline long double exact_pair_distance(const double* own, const double* r, int used) {
  if (used == 0) return 0.0L;
  long double d = std::fabs(exact_value(own, 0, used) - exact_value(r, 0, used));
  for (int q = 1; q < used; ++q) d = d + std::fabs(exact_value(own, q, used) - exact_value(r, q, used));
  return d;
}

// The pairs of a row whose tick sums place them, counted; the others, the
// unsure ones, listed in `unsure` (padded to whole groups with `block`, a
// pair counted nowhere), and their number returned.  Without branches:
// about half of the pairs are unsure for L and Q, so a branch here would be
// mispredicted half the time.  The counts go to four lanes in turn: pairs
// in a row often fall in one bin, and one counter would make each addition
// wait on the last.
template <unsigned lane_shift>
[[gnu::always_inline]] inline std::size_t count_placed(const std::int64_t* code_of, std::size_t m, std::uint64_t* lanes,
                                                       std::uint32_t* unsure) {
  constexpr std::size_t lane_mask = (std::size_t{1} << lane_shift) - 1;
  std::size_t unsure_count = 0;
  for (std::size_t t = 0; t < m; ++t) {
    const std::uint64_t code = static_cast<std::uint64_t>(code_of[t]);
    const std::uint64_t unsure_pair = (code & 3) != by_ticks;
    lanes[((code >> 2) << lane_shift) + (t & lane_mask)] += 1 - unsure_pair;
    unsure[unsure_count] = static_cast<std::uint32_t>(t);
    unsure_count += unsure_pair;
  }
  for (std::size_t u = unsure_count; u % group != 0; ++u) unsure[u] = block;
  return unsure_count;
}

// One group of unsure pairs of the row own_exact, decided on their exact
// distances: the group's sums side by side, so that they overlap (one alone
// waits on each addition), and each set against its edge without a branch
// (whether d < edge(k) is a coin toss for pairs on it).
template <unsigned lane_shift>
[[gnu::always_inline]] inline void count_unsure_group(const histogram_work& w, const double* own_exact,
                                                      const double* rows, const std::uint32_t* members,
                                                      const std::int64_t* code_of, std::uint64_t* lanes) {
  constexpr std::size_t lane_mask = (std::size_t{1} << lane_shift) - 1;
  const double* r[group];
  for (std::size_t k = 0; k < group; ++k) r[k] = rows + members[k] * w.row;
  long double found[group];
  if (w.used == 0) {
    for (std::size_t k = 0; k < group; ++k) found[k] = 0.0L;
  } else {
    const long double x = exact_value(own_exact, 0, w.used);
    for (std::size_t k = 0; k < group; ++k) found[k] = std::fabs(x - exact_value(r[k], 0, w.used));
    for (int q = 1; q < w.used; ++q) {
      const long double y = exact_value(own_exact, q, w.used);
      for (std::size_t k = 0; k < group; ++k) found[k] = found[k] + std::fabs(y - exact_value(r[k], q, w.used));
    }
  }
  std::int32_t guessed = 0;
  for (std::size_t k = 0; k < group; ++k) {
    const std::uint64_t code = static_cast<std::uint64_t>(code_of[members[k]]);
    const std::uint64_t how = code & 3;
    const std::size_t e = code >> 2;
    const long double edge = static_cast<long double>(w.edge_hi[e]) + static_cast<long double>(w.edge_lo[e]);
    const std::size_t bin = e - static_cast<std::size_t>(found[k] < edge);
    lanes[(bin << lane_shift) + (k & lane_mask)] += how == by_edge;
    guessed |= static_cast<std::int32_t>(how == by_guess);
  }
  if (guessed == 0) return;
  // Rare: the sum again, alone, the same operations in the same order.
  for (std::size_t k = 0; k < group; ++k) {
    const std::uint64_t code = static_cast<std::uint64_t>(code_of[members[k]]);
    if ((code & 3) != by_guess) continue;
    lanes[bin_from_guess(exact_pair_distance(own_exact, r[k], w.used), code >> 2, w.edges, w.bins) << lane_shift] += 1;
  }
}

// The pairs (i, j) with j in the tile [j_first, j_first + block) of cols,
// counted into the worker's counters: counter (bin << lane_shift) + lane.
// The tile's columns and rows (56 KB for 9 coordinates) stay in the level
// 2 cache while every graph of rows is set against them; row by row, all
// of them would stream from memory once per graph.
template <unsigned lane_shift>
void count_tile(const histogram_work w, std::size_t j_first, std::uint64_t* lanes, std::uint64_t& exact_count) {
  const std::size_t j_end = std::min(w.n, j_first + block);
  double sums[block];
  // code_of[block] is a pair counted nowhere, for the padding.
  std::int64_t code_of[block + 1];
  code_of[block] = by_ticks;
  // The pairs of a block the tick sum cannot place: the graph, the edge
  // nearest its tick sum, and how to decide it.
  std::uint32_t unsure[block + group];
  double own[max_order];
  float float_sum[block];
  std::int32_t float_bin[block];
  constexpr std::size_t lane_mask = (std::size_t{1} << lane_shift) - 1;
  bool filtering = w.float_filter;
  std::size_t filter_misses = 0;
  const std::size_t i_end = w.within ? (j_end == 0 ? 0 : j_end - 1) : w.row_count;
  for (std::size_t i = 0; i < i_end; ++i) {
    for (int q = 0; q < w.used; ++q) own[q] = w.tick_rows[i * static_cast<std::size_t>(w.used) + static_cast<std::size_t>(q)];
    const double* own_exact = w.row_exact + i * w.row;
    const std::size_t j0 = w.within ? std::max(i + 1, j_first) : j_first;
    const std::size_t m = j_end - j0;
    if (filtering && m > 0) {
      float_sums(w.float_columns + j0, w.n, w.float_rows + i * static_cast<std::size_t>(w.used), w.used, m, float_sum);
      if (float_bins(float_sum, m, w.float_inside, static_cast<std::int32_t>(w.last_bin), float_bin) == 0) {
        for (std::size_t t = 0; t < m; ++t) {
          lanes[(static_cast<std::size_t>(float_bin[t]) << lane_shift) + (t & lane_mask)] += 1;
        }
        continue;
      }
      // Rows the filter cannot place whole are mostly rows near the edges
      // (L and Q put about half of their pairs on an edge): after a run of
      // them the tile's other rows skip the filter.
      if (++filter_misses > 8 && 2 * filter_misses > i + 1) filtering = false;
    }
    tick_sums(w.columns + j0, w.n, own, w.used, m, sums);
    if (w.wide_bins) {
      place_sums_wide(sums, m, w.per_bin, w.edge_step, w.margin, w.last_bin, code_of);
    } else {
      place_sums(sums, m, w.per_bin, w.edge_step, w.margin, w.last_bin, w.edge_decides, code_of);
    }
    const std::size_t unsure_count = count_placed<lane_shift>(code_of, m, lanes, unsure);
    exact_count += unsure_count;
    const double* rows = w.exact + j0 * w.row;
    for (std::size_t u = 0; u < unsure_count; u += group) {
      count_unsure_group<lane_shift>(w, own_exact, rows, unsure + u, code_of, lanes);
    }
  }
}

}  // namespace

std::int64_t bin_count(long double most, long double width) {
  // The quotient is held in long double until it is known to fit: for a
  // tiny width it is beyond any integer type, and converting it would be
  // undefined.  floor(q) + 3 > 10^8 exactly when q >= 10^8 - 2; a NaN
  // fails the test as well.
  const long double q = most / width;
  if (!(q < static_cast<long double>(max_bins - 2))) {
    throw spectral::error::failure("a width that small makes more than 10^8 bins");
  }
  return static_cast<std::int64_t>(q) + 3;
}

std::vector<int> varying_coordinates(const std::vector<std::int64_t>& least, const std::vector<std::int64_t>& most) {
  std::vector<int> varying;
  for (std::size_t p = 0; p < least.size(); ++p) {
    if (least[p] != most[p]) varying.push_back(static_cast<int>(p));
  }
  return varying;
}

void tick_ranges(const spectra_table& table, std::vector<std::int64_t>& least, std::vector<std::int64_t>& most) {
  const std::size_t dim = static_cast<std::size_t>(table.dimension());
  if (least.size() < dim) {
    least.resize(dim, std::numeric_limits<std::int64_t>::max());
    most.resize(dim, std::numeric_limits<std::int64_t>::min());
  }
  for (std::size_t g = 0; g < table.size(); ++g) {
    for (std::size_t p = 0; p < dim; ++p) {
      const std::int64_t t = table.ticks(g, static_cast<int>(p));
      least[p] = std::min(least[p], t);
      most[p] = std::max(most[p], t);
    }
  }
}

histogram_block::histogram_block(const spectra_table& table, const std::vector<int>& varying)
    : n_(table.size()), used_(static_cast<int>(varying.size())) {
  const std::size_t row = 2 * static_cast<std::size_t>(used_);
  const std::size_t used = static_cast<std::size_t>(used_);
  columns_.assign(used * n_, 0.0);
  tick_rows_.assign(used * n_, 0.0);
  exact_.assign(row * (n_ + block), 0.0);
  for (std::size_t g = 0; g < n_; ++g) {
    for (std::size_t q = 0; q < used; ++q) {
      const int p = varying[q];
      const std::int64_t t = p < table.dimension() ? table.ticks(g, p) : 0;
      const long double v = tick_value(t);
      const double hi = static_cast<double>(v);
      const double lo = static_cast<double>(v - static_cast<long double>(hi));
      if (static_cast<long double>(hi) + static_cast<long double>(lo) != v) {
        throw spectral::error::failure("an eigenvalue not held exactly by two doubles");
      }
      columns_[q * n_ + g] = static_cast<double>(t);
      tick_rows_[g * used + q] = static_cast<double>(t);
      exact_[g * row + q] = hi;
      exact_[g * row + used + q] = lo;
    }
  }
}

histogram_count::histogram_count(long double width, double largest_abs_sum, int used, int threads)
    : width_(width), used_(used), threads_(threads) {
  const double tick = static_cast<double>(ticks_per_unit);
  // Every distance is at most twice the largest absolute sum.
  const double most_ticks = 2 * largest_abs_sum * tick + 16;
  if (!(most_ticks < 9.0e15)) throw spectral::error::failure("spectra too large for the exact tick sums");
  const long double most = static_cast<long double>(2 * largest_abs_sum) + 1;
  bin_count_ = bin_count(most, width);
  edge_step_ = static_cast<double>(width * ticks_per_unit);
  per_bin_ = 1.0 / edge_step_;
  const double edge_error = 2.5e-16 * (static_cast<double>(bin_count_) * edge_step_ + 1);
  margin_ = std::max(2.0, 0.2 + edge_error);
  // A pair within the margin of edge k has |d 10^12 - edge(k) 10^12| below
  // 0.1 + margin + edge_error < 2 margin, and the edges next to edge(k) are
  // more than edge_step - 2 edge_error > edge_step - 2 margin away; with
  // edge_step > 4 margin d lies in bin k - 1 or k, and d < edge(k) alone
  // tells which.
  edge_decides_ = edge_step_ > 4 * margin_;
  // Wide bins: edge_step >= 64 ticks and every sum and edge below 2^50.
  // Then k = round(s per_bin) is within 0.5 + 2^-51 s / edge_step of
  // s / edge_step (per_bin and the product each rounded at 2^-53), and
  // a_k within 2^-53 a_k of k edge_step, so |s - a_k| <= edge_step / 2 + 1,
  // and edge_error <= 0.3, margin = 2.  A sum at least the margin above a_k
  // has d 10^12 > s - 0.1 > edge(k) 10^12 and
  // d 10^12 < s + 0.1 <= a_k + edge_step / 2 + 1.1 < edge(k + 1) 10^12 (the
  // edges are edge_step apart within 2 edge_error); below a_k likewise bin
  // k - 1.  A sum within the margin is by_edge.
  wide_bins_ = edge_step_ >= 64 && static_cast<double>(bin_count_ + 1) * edge_step_ < 0x1p50 && margin_ == 2.0;
  // The float filter (see float_sums): M, the sum of both graphs'
  // coordinates in bins, is at most most_ticks per_bin (one more rounding
  // covered by the factor); edge_gap is the margin and the edges' rounding
  // in bins, and a tick more.  Only where the gap it leaves inside a bin is
  // wide and every float sum is below 2^22.
  const double most_bins = most_ticks * per_bin_ * (1 + 0x1p-50);
  const double float_error = (used + 3) * 0x1p-24 * most_bins;
  const double edge_gap = (margin_ + edge_error + 1) * per_bin_ * (1 + 0x1p-50);
  const double inside = float_error + edge_gap;
  float_filter_ = wide_bins_ && used <= max_order && most_bins < 0x1p22 && inside < 0.25;
  float_inside_ = std::nextafter(static_cast<float>(inside), 1.0f);

  // Per worker one counter per bin and lane: four lanes, or one where the
  // bins are so many that four would cost more memory than they save time.
  lane_shift_ = bin_count_ <= 65536 ? 2 : 0;
  counts_.assign(static_cast<std::size_t>(threads),
                 std::vector<std::uint64_t>((std::size_t{1} << lane_shift_) * static_cast<std::size_t>(bin_count_), 0));
  exact_decisions_.assign(static_cast<std::size_t>(threads), 0);
  // The edges (histogram_bins::edge) as two doubles as well, like the values.
  const histogram_bins b{width, 0, {}, 0};
  edges_.resize(static_cast<std::size_t>(bin_count_) + 1);
  edge_hi_.resize(edges_.size());
  edge_lo_.resize(edges_.size());
  for (std::size_t k = 0; k < edges_.size(); ++k) {
    edges_[k] = b.edge(static_cast<std::int64_t>(k));
    edge_hi_[k] = static_cast<double>(edges_[k]);
    edge_lo_[k] = static_cast<double>(edges_[k] - static_cast<long double>(edge_hi_[k]));
    if (static_cast<long double>(edge_hi_[k]) + static_cast<long double>(edge_lo_[k]) != edges_[k]) {
      throw spectral::error::failure("a bin edge not held exactly by two doubles");
    }
  }
}

void histogram_count::count(const histogram_block& rows, const histogram_block& cols, bool within,
                            spectral::console::progress_meter* shown) {
  if (rows.used() != used_ || cols.used() != used_) throw spectral::error::failure("histogram blocks of another width");
  // The coordinates in bins as the float filter reads them.
  std::vector<float> float_rows;
  std::vector<float> float_columns;
  if (float_filter_) {
    const auto in_bins = [&](const double* ticks, std::size_t count, std::vector<float>& out) {
      out.resize(count);
      for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<float>(ticks[k] * per_bin_);
    };
    const std::size_t used = static_cast<std::size_t>(used_);
    in_bins(rows.tick_rows(), rows.size() * used, float_rows);
    in_bins(cols.columns(), cols.size() * used, float_columns);
  }
  const histogram_work work{used_,
                            2 * static_cast<std::size_t>(used_),
                            static_cast<std::size_t>(bin_count_),
                            static_cast<double>(bin_count_ - 1),
                            edge_decides_,
                            wide_bins_,
                            per_bin_,
                            edge_step_,
                            margin_,
                            within,
                            rows.size(),
                            rows.tick_rows(),
                            rows.exact(),
                            cols.size(),
                            cols.columns(),
                            cols.exact(),
                            edge_hi_.data(),
                            edge_lo_.data(),
                            edges_.data(),
                            float_filter_,
                            float_inside_,
                            float_rows.data(),
                            float_columns.data()};
  // Tiles from the last, the costliest within a block (tile t pairs its
  // graphs with all t block graphs before it), so that the cheap ones even
  // out the end.
  const std::size_t tiles = (cols.size() + block - 1) / block;
  const unsigned lane_shift = lane_shift_;
  for_each_range(threads_, tiles, 1, [&](std::size_t first, std::size_t last, int worker) {
    for (std::size_t k = first; k < last; ++k) {
      std::uint64_t* lanes = counts_[static_cast<std::size_t>(worker)].data();
      std::uint64_t& exact_count = exact_decisions_[static_cast<std::size_t>(worker)];
      if (lane_shift == 2) {
        count_tile<2>(work, (tiles - 1 - k) * block, lanes, exact_count);
      } else {
        count_tile<0>(work, (tiles - 1 - k) * block, lanes, exact_count);
      }
    }
  }, shown);
}

histogram_bins histogram_count::bins(std::uint64_t graphs) const {
  // The lanes and the workers summed.
  const std::size_t lane_count = std::size_t{1} << lane_shift_;
  const std::size_t bin_count = static_cast<std::size_t>(bin_count_);
  histogram_bins b{width_, graphs, std::vector<std::uint64_t>(bin_count, 0), 0};
  for (std::size_t w = 0; w < counts_.size(); ++w) {
    for (std::size_t k = 0; k < lane_count * bin_count; ++k) b.counts[k >> lane_shift_] += counts_[w][k];
    b.exact_decisions += exact_decisions_[w];
  }
  return b;
}

histogram_bins histogram_of(const spectra_table& table, long double width, int threads,
                             spectral::console::progress_board* board) {
  // Coordinates where every graph has the same eigenvalue add +0 to every
  // sum (x - x is +0, and s + 0 is s for s >= 0), so they are left out: the
  // least Laplacian eigenvalue, for one.  The others keep their order.
  std::vector<std::int64_t> least;
  std::vector<std::int64_t> most;
  tick_ranges(table, least, most);
  const std::vector<int> varying = varying_coordinates(least, most);
  const histogram_block all(table, varying);
  histogram_count counted(width, table.largest_abs_sum(), static_cast<int>(varying.size()), threads);
  spectral::console::progress_meter shown(board, "pairs counted", (table.size() + block - 1) / block);
  counted.count(all, all, true, &shown);
  shown.finish();
  return counted.bins(table.size());
}

}  // namespace spectral::search
