/*
 * Finds pairs of points whose L1 distance lies in a band, the largest distance, and a lower bound
 * for the k-th largest. A pair's L1 distance is the greatest gap between its projections over the
 * sign vectors, so a far pair has one point near the top and one near the bottom of some vector.
 * for_pairs_in_band sweeps for each vector's range, then to count points past the threshold, then
 * to gather and pair them. Double values only screen; the exact distance decides. Where sweeping
 * does not pay, all pairs are compared.
 */
#include "commands/far_pairs.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "arithmetic/graph.h"
#include "commands/member_pairs.h"
#include "commands/projection_sweep.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

namespace {

// point is the index of a group of equal spectra. While bottoms are being gathered, value holds
// the negated projection.
struct projected {
  double value;
  std::uint32_t point;
};

// The sweep projects every point onto every sign vector: worth it while
// that is fewer steps than there are pairs.
bool sweep_applies(const projection_sweep& sweep) {
  // With 1000 points, up to 500 vectors are accepted: 500 * 1000 = 500000 projections against
  // 499500 pairs. A sweep with no sign vectors is never used.
  return sweep.sign_vectors() > 0 && sweep.sign_vectors() <= sweep.points() / 2;
}

std::uint64_t pairs_of(std::uint64_t points) { return points < 2 ? 0 : points * (points - 1) / 2; }

// Calls visit(block, first, count, projections, worker) for every chunk of
// points (first, count) and every block of sign vectors in [from, to): a
// pass on the sweep's board, in chunks of points projected.
template <typename Visit>
void sweep_points(const projection_sweep& sweep, std::uint64_t from, std::uint64_t to, int threads, Visit&& visit) {
  // Rounded up, so a shorter last chunk is still visited.
  const std::size_t chunks = (sweep.points() + projection_sweep::chunk - 1) / projection_sweep::chunk;
  spectral::console::progress_meter shown(sweep.progress(), "sign vectors swept", chunks);
  for_each_range(threads, chunks, 16, [&](std::size_t c0, std::size_t c1, int worker) {
    // Each block gives block_size rows, one per sign vector, spaced a full chunk apart even when
    // the last chunk holds fewer points. Visitors must therefore step by chunk and read only count
    // values of a row.
    std::vector<double> out(static_cast<std::size_t>(sweep.block_size()) * projection_sweep::chunk);
    for (std::size_t c = c0; c < c1; ++c) {
      const std::size_t first = c * projection_sweep::chunk;
      const std::size_t last = std::min(sweep.points(), first + projection_sweep::chunk);
      for (std::uint64_t block = from; block < to; ++block) {
        sweep.project(block, first, last, out.data());
        // Chunks run in parallel and in no fixed order, so a visitor may write only to storage
        // kept for its worker number.
        visit(block, first, last - first, out.data(), worker);
      }
    }
  }, &shown);
}

// Each sign vector's q points of largest projection (tops, largest first)
// and q of least (bottoms, least first).
struct extremes {
  std::vector<std::vector<projected>> tops;
  std::vector<std::vector<projected>> bottoms;
};

// One worker's q largest of each vector's values: a list that is cut back
// to the q largest whenever it reaches 2q, so that a value past the q-th
// of those kept is rarely looked at twice.
class largest_kept {
 public:
  // q must be at least 1, since cut looks at element q - 1. The bars start at minus infinity so
  // that the first values offered all enter.
  largest_kept(std::uint64_t vectors, std::size_t q)
      : q_(q), kept_(vectors), bar_(vectors, -std::numeric_limits<double>::infinity()) {}
  void offer(std::uint64_t t, const double* row, std::size_t count, std::size_t first, double sign) {
    // The bar is read once per row. A cut during the row may raise it, but going on with the lower
    // one only lets in extra candidates, which a later cut removes.
    const double bar = bar_[t];
    for (std::size_t q = 0; q < count; ++q) {
      // A sign of -1 turns the least projections into the largest values, so one class serves both
      // ends.
      const double v = sign * row[q];
      if (v > bar) add(t, {v, static_cast<std::uint32_t>(first + q)});
    }
  }
  std::vector<projected>& kept(std::uint64_t t) {
    cut(t);
    return kept_[t];
  }

 private:
  void add(std::uint64_t t, projected p) {
    kept_[t].push_back(p);
    // Cutting at 2q rather than after each value spreads the cost: at least q values must be added
    // between two cuts of a list.
    if (kept_[t].size() >= 2 * q_) cut(t);
  }
  void cut(std::uint64_t t) {
    std::vector<projected>& list = kept_[t];
    if (list.size() <= q_) return;
    // nth_element puts the q largest values in the first q places, in no particular order;
    // merged_largest sorts them later.
    std::nth_element(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(q_ - 1), list.end(),
                     [](const projected& a, const projected& b) { return a.value > b.value; });
    list.resize(q_);
    bar_[t] = list.back().value;
    for (const projected& p : list) bar_[t] = std::min(bar_[t], p.value);
  }
  std::size_t q_;
  std::vector<std::vector<projected>> kept_;
  std::vector<double> bar_;
};

// The q largest of lists, largest first (by the signed value).
std::vector<projected> merged_largest(std::vector<projected> all, std::size_t q) {
  std::sort(all.begin(), all.end(), [](const projected& a, const projected& b) {
    // Equal values are ordered by point number, so that the order does not hang on which worker
    // met a point first.
    return a.value != b.value ? a.value > b.value : a.point < b.point;
  });
  if (all.size() > q) all.resize(q);
  return all;
}

extremes extremes_of(const projection_sweep& sweep, std::size_t q, int threads) {
  const std::uint64_t vectors = sweep.sign_vectors();
  // Each worker has its own lists for every vector, so no locks are taken. Memory grows with
  // threads times vectors times 2q entries at each end.
  std::vector<largest_kept> tops(static_cast<std::size_t>(threads), largest_kept(vectors, q));
  std::vector<largest_kept> bottoms(static_cast<std::size_t>(threads), largest_kept(vectors, q));
  sweep_points(sweep, 0, sweep.blocks(), threads,
               [&](std::uint64_t block, std::size_t first, std::size_t count, const double* out, int worker) {
                 for (std::uint64_t k = 0; k < sweep.block_size(); ++k) {
                   const std::uint64_t t = block * sweep.block_size() + k;
                   const double* row = out + k * projection_sweep::chunk;
                   tops[static_cast<std::size_t>(worker)].offer(t, row, count, first, 1);
                   bottoms[static_cast<std::size_t>(worker)].offer(t, row, count, first, -1);
                 }
               });
  extremes found{std::vector<std::vector<projected>>(vectors), std::vector<std::vector<projected>>(vectors)};
  for (std::uint64_t t = 0; t < vectors; ++t) {
    std::vector<projected> top;
    std::vector<projected> bottom;
    for (std::size_t w = 0; w < tops.size(); ++w) {
      // A point among the q largest overall is among the q largest of its worker, so merging these
      // short lists is enough.
      const std::vector<projected>& a = tops[w].kept(t);
      const std::vector<projected>& b = bottoms[w].kept(t);
      top.insert(top.end(), a.begin(), a.end());
      bottom.insert(bottom.end(), b.begin(), b.end());
    }
    found.tops[t] = merged_largest(std::move(top), q);
    found.bottoms[t] = merged_largest(std::move(bottom), q);
    // Undoes the sign used while gathering. The list was sorted by negated value, largest first,
    // so the true values now run from least to largest.
    for (projected& p : found.bottoms[t]) p.value = -p.value;
  }
  return found;
}

// Every pair of groups, screened in double: the double distance s lies
// within slack of d, and the margin exceeds slack by more than the
// threshold's roundings (projection_sweep.cpp).
void every_pair_in_band(const equal_spectra& groups, const projection_sweep& sweep, const distance_band& band,
                        int threads, const std::function<void(const table_pair&, int)>& take) {
  // The limits are widened by the rounding allowance, so a pair that fails them in double cannot
  // belong to the band. An infinite ceiling leaves only the lower test.
  const double low = sweep.threshold_below(band.floor);
  const double high = std::isinf(band.ceiling) ? std::numeric_limits<double>::infinity()
                                               : static_cast<double>(band.ceiling) + sweep.margin();
  const int n = groups.dimension();
  spectral::console::progress_meter shown(sweep.progress(), "pairs compared", groups.size());
  for_each_range(threads, groups.size(), 64, [&](std::size_t first, std::size_t last, int worker) {
    double x[max_order];
    double y[max_order];
    for (std::size_t a = first; a < last; ++a) {
      groups.row(a, x);
      // Starting at a + 1 visits each pair once and keeps first less than second.
      for (std::size_t b = a + 1; b < groups.size(); ++b) {
        groups.row(b, y);
        double s = 0;
        for (int p = 0; p < n; ++p) s += std::fabs(x[p] - y[p]);
        if (!(s > low) || !(s < high)) continue;
        // Only pairs that pass the cheap screen cost an exact distance, and that distance alone
        // decides whether the pair is taken.
        const long double d = groups.distance(a, b);
        if (band.holds(d)) take({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), d}, worker);
      }
    }
  }, &shown);
}

// Each sign vector's top and bottom points past a threshold, or their
// numbers.  The least and largest projection of vector t are lo[t], hi[t].
struct band_sides {
  const std::vector<double>& lo;
  const std::vector<double>& hi;
  double threshold;
  // A point can be the upper end of a wide enough gap only if its gap to the least projection
  // passes the threshold. With lo 0, hi 10 and threshold 7, tops lie above 7 and bottoms below 3.
  // Being on both sides is not enough: 7.5 and 1 are a top and a bottom, yet their gap is 6.5, so
  // pairs_of_vector tests each gap again. With threshold 4, the value 5 is both a top and a
  // bottom.
  bool top(std::uint64_t t, double v) const { return v - lo[t] > threshold; }
  bool bottom(std::uint64_t t, double v) const { return hi[t] - v > threshold; }
};

// The numbers of top and bottom points of every vector.
std::vector<std::uint64_t> side_counts(const projection_sweep& sweep, const band_sides& sides, int threads) {
  const std::uint64_t vectors = sweep.sign_vectors();
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(2 * vectors, 0));
  sweep_points(sweep, 0, sweep.blocks(), threads,
               [&](std::uint64_t block, std::size_t, std::size_t count, const double* out, int worker) {
                 std::vector<std::uint64_t>& mine = counts[static_cast<std::size_t>(worker)];
                 for (std::uint64_t k = 0; k < sweep.block_size(); ++k) {
                   const std::uint64_t t = block * sweep.block_size() + k;
                   // If the whole range does not pass the threshold, no point of this vector can,
                   // and its counts stay 0.
                   if (!(sides.hi[t] - sides.lo[t] > sides.threshold)) continue;
                   const double* row = out + k * projection_sweep::chunk;
                   std::uint64_t tops = 0;
                   std::uint64_t bottoms = 0;
                   for (std::size_t q = 0; q < count; ++q) {
                     tops += sides.top(t, row[q]);
                     bottoms += sides.bottom(t, row[q]);
                   }
                   // Entry 2t holds the tops of vector t and entry 2t + 1 its bottoms;
                   // for_pairs_in_band reads them in this layout.
                   mine[2 * t] += tops;
                   mine[2 * t + 1] += bottoms;
                 }
               });
  std::vector<std::uint64_t> total(2 * vectors, 0);
  for (const std::vector<std::uint64_t>& mine : counts) {
    for (std::uint64_t t = 0; t < 2 * vectors; ++t) total[t] += mine[t];
  }
  return total;
}

// The pairs of one vector t's top and bottom points whose gap passes the
// threshold, kept at their canonical vector and on their exact distance.
void pairs_of_vector(const equal_spectra& groups, const projection_sweep& sweep, std::uint64_t t,
                     std::vector<projected>& tops, std::vector<projected>& bottoms, double threshold,
                     const distance_band& band, int worker, const std::function<void(const table_pair&, int)>& take) {
  std::sort(tops.begin(), tops.end(), [](const projected& a, const projected& b) { return a.value > b.value; });
  std::sort(bottoms.begin(), bottoms.end(), [](const projected& a, const projected& b) { return a.value < b.value; });
  for (const projected& a : tops) {
    for (const projected& b : bottoms) {
      // Bottoms run from least upwards, so the gap only shrinks along this loop and the first
      // failure ends it for this top.
      if (!(a.value - b.value > threshold)) break;
      // A low threshold can make one point both a top and a bottom.
      if (a.point == b.point) continue;
      const std::uint32_t i = std::min(a.point, b.point);
      const std::uint32_t j = std::max(a.point, b.point);
      const projection_sweep::attained at = sweep.canonical(i, j);
      // A pair may pass the threshold at several vectors, and either way round. It is accepted
      // only at its canonical vector and in the matching orientation, so take sees it once.
      if (at.vector != t || at.first_on_top != (a.point == i)) continue;
      const long double d = groups.distance(i, j);
      if (band.holds(d)) take({i, j, d}, worker);
    }
  }
}

// The most top and bottom points held at once (16 bytes each), unless one
// vector alone has more.
constexpr std::uint64_t held_sides = std::uint64_t{1} << 23;

// The pairs of the vectors [from, to): their points gathered in one sweep
// of the blocks they lie in, then each vector's pairs.
void pairs_of_vectors(const equal_spectra& groups, const projection_sweep& sweep, const band_sides& sides,
                      std::uint64_t from, std::uint64_t to, const distance_band& band, int threads,
                      const std::function<void(const table_pair&, int)>& take) {
  const std::size_t span = static_cast<std::size_t>(to - from);
  std::vector<std::vector<std::vector<projected>>> tops(static_cast<std::size_t>(threads),
                                                        std::vector<std::vector<projected>>(span));
  std::vector<std::vector<std::vector<projected>>> bottoms = tops;
  const std::uint64_t size = sweep.block_size();
  // The range is widened to whole blocks. With blocks of 8 vectors, from = 5 and to = 17 give
  // blocks 0 to 2, that is vectors 0 to 23; the test on t inside drops those outside the range.
  sweep_points(sweep, from / size, (to - 1) / size + 1, threads,
               [&](std::uint64_t block, std::size_t first, std::size_t count, const double* out, int worker) {
                 for (std::uint64_t k = 0; k < size; ++k) {
                   const std::uint64_t t = block * size + k;
                   if (t < from || t >= to || !(sides.hi[t] - sides.lo[t] > sides.threshold)) continue;
                   const double* row = out + k * projection_sweep::chunk;
                   std::vector<projected>& top = tops[static_cast<std::size_t>(worker)][t - from];
                   std::vector<projected>& bottom = bottoms[static_cast<std::size_t>(worker)][t - from];
                   for (std::size_t q = 0; q < count; ++q) {
                     const projected p{row[q], static_cast<std::uint32_t>(first + q)};
                     if (sides.top(t, p.value)) top.push_back(p);
                     if (sides.bottom(t, p.value)) bottom.push_back(p);
                   }
                 }
               });
  for_each_range(threads, span, 1, [&](std::size_t first, std::size_t last, int worker) {
    for (std::size_t k = first; k < last; ++k) {
      std::vector<projected> top;
      std::vector<projected> bottom;
      for (std::size_t w = 0; w < tops.size(); ++w) {
        top.insert(top.end(), tops[w][k].begin(), tops[w][k].end());
        // Swapping with an empty vector gives the memory back at once, where clear would keep the
        // capacity. Each k is handled by one thread, so these lists can be released without a
        // lock.
        std::vector<projected>().swap(tops[w][k]);
        bottom.insert(bottom.end(), bottoms[w][k].begin(), bottoms[w][k].end());
        std::vector<projected>().swap(bottoms[w][k]);
      }
      pairs_of_vector(groups, sweep, from + k, top, bottom, sides.threshold, band, worker, take);
    }
  });
}

// Least and largest projection of every vector.
void ranges_of(const projection_sweep& sweep, int threads, std::vector<double>& lo, std::vector<double>& hi) {
  const extremes ends = extremes_of(sweep, 1, threads);
  lo.assign(sweep.sign_vectors(), 0);
  hi.assign(sweep.sign_vectors(), 0);
  for (std::uint64_t t = 0; t < sweep.sign_vectors(); ++t) {
    // front() needs at least one point per vector; both callers return earlier when there are
    // fewer than two groups.
    lo[t] = ends.bottoms[t].front().value;
    hi[t] = ends.tops[t].front().value;
  }
}

}  // namespace

void for_pairs_in_band(const equal_spectra& groups, const distance_band& band, int threads,
                       const std::function<void(const table_pair&, int)>& take,
                       spectral::console::progress_board* board) {
  // No pair exists among fewer than two groups, and a floor that is not below the ceiling leaves
  // an empty band.
  if (groups.size() < 2 || !(band.floor < band.ceiling)) return;
  projection_sweep sweep(groups);
  sweep.count_into(board);
  if (!sweep_applies(sweep)) {
    every_pair_in_band(groups, sweep, band, threads, take);
    return;
  }
  std::vector<double> lo;
  std::vector<double> hi;
  ranges_of(sweep, threads, lo, hi);
  const band_sides sides{lo, hi, sweep.threshold_below(band.floor)};
  const std::vector<std::uint64_t> counts = side_counts(sweep, sides, threads);
  // The pairs the sides could make, against every pair.
  long double could = 0;
  // Summed in long double because the products, added over all vectors, could wrap a 64-bit
  // integer.
  for (std::uint64_t t = 0; t < sweep.sign_vectors(); ++t) {
    could += static_cast<long double>(counts[2 * t]) * static_cast<long double>(counts[2 * t + 1]);
  }
  // The same pair can be met at many vectors, so the sum may exceed the number of pairs. Comparing
  // every pair once is then less work.
  if (could > static_cast<long double>(pairs_of(groups.size()))) {
    every_pair_in_band(groups, sweep, band, threads, take);
    return;
  }
  for (std::uint64_t from = 0; from < sweep.sign_vectors();) {
    std::uint64_t to = from;
    std::uint64_t held = 0;
    // Vectors are added while their points fit in held_sides. The test to == from admits the first
    // one whatever its size, so the loop always moves on even if one vector alone is over the
    // limit.
    while (to < sweep.sign_vectors() && (to == from || held + counts[2 * to] + counts[2 * to + 1] <= held_sides)) {
      held += counts[2 * to] + counts[2 * to + 1];
      ++to;
    }
    // A run without any top or bottom point needs no sweep.
    if (held > 0) pairs_of_vectors(groups, sweep, sides, from, to, band, threads, take);
    from = to;
  }
}

// Returns a double value without the exact check, so it carries rounding; fewer than two groups
// give 0. Both ways measure the same quantity: for x = (3, 1) and y = (1, 2) the direct sum is 2 +
// 1 = 3, and signs (+, -) project them to 2 and -1, also 3 apart.
double largest_gap(const equal_spectra& groups, int threads, spectral::console::progress_board* board) {
  if (groups.size() < 2) return 0;
  projection_sweep sweep(groups);
  sweep.count_into(board);
  if (!sweep_applies(sweep)) {
    // One maximum per worker, combined after the loop, avoids sharing a value between threads.
    std::vector<double> most(static_cast<std::size_t>(threads), 0);
    for_each_range(threads, groups.size(), 64, [&](std::size_t first, std::size_t last, int worker) {
      double x[max_order];
      double y[max_order];
      for (std::size_t a = first; a < last; ++a) {
        groups.row(a, x);
        for (std::size_t b = a + 1; b < groups.size(); ++b) {
          groups.row(b, y);
          double s = 0;
          for (int p = 0; p < groups.dimension(); ++p) s += std::fabs(x[p] - y[p]);
          most[static_cast<std::size_t>(worker)] = std::max(most[static_cast<std::size_t>(worker)], s);
        }
      }
    });
    return *std::max_element(most.begin(), most.end());
  }
  std::vector<double> lo;
  std::vector<double> hi;
  ranges_of(sweep, threads, lo, hi);
  double most = 0;
  for (std::uint64_t t = 0; t < sweep.sign_vectors(); ++t) most = std::max(most, hi[t] - lo[t]);
  return most;
}

namespace {

// The distinct pairs of every vector's top and bottom points, with their
// exact distances.
std::vector<table_pair> extreme_pairs(const equal_spectra& groups, const extremes& ends, int threads) {
  std::vector<table_pair> pairs;
  for (std::size_t t = 0; t < ends.tops.size(); ++t) {
    for (const projected& a : ends.tops[t]) {
      for (const projected& b : ends.bottoms[t]) {
        // The smaller index goes first so that the same pair found at another vector, or the other
        // way round, compares equal below. The distance 0 is a placeholder until duplicates are
        // gone.
        if (a.point != b.point) pairs.push_back({std::min(a.point, b.point), std::max(a.point, b.point), 0});
      }
    }
  }
  const auto by_graphs = [](const table_pair& a, const table_pair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  };
  const auto same_graphs = [](const table_pair& a, const table_pair& b) {
    return a.first == b.first && a.second == b.second;
  };
  std::sort(pairs.begin(), pairs.end(), by_graphs);
  // unique drops only neighbouring duplicates, so the sort must come first. Removing them here
  // saves computing a distance twice and keeps farthest_estimate from counting a pair more than
  // once.
  pairs.erase(std::unique(pairs.begin(), pairs.end(), same_graphs), pairs.end());
  for_each_range(threads, pairs.size(), 256, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t k = first; k < last; ++k) pairs[k].distance = groups.distance(pairs[k].first, pairs[k].second);
  });
  return pairs;
}

}  // namespace

// The result is a distance that pairs of total weight at least k reach or pass, so the k-th
// largest distance is no smaller. It comes from a sample of extreme points and may be lower than
// the true value. Minus infinity means that no bound was found.
long double farthest_estimate(const equal_spectra& groups, std::uint64_t k, long double floor, int threads,
                              spectral::console::progress_board* board) {
  const long double none = -std::numeric_limits<long double>::infinity();
  projection_sweep sweep(groups);
  sweep.count_into(board);
  if (groups.size() < 2 || !sweep_applies(sweep)) return none;
  // q top and q bottom points a vector make up to q^2 pairs: about k, and
  // no more than some 2^22 over all vectors.
  const double vectors = static_cast<double>(sweep.sign_vectors());
  const double most_q = std::sqrt(static_cast<double>(std::uint64_t{1} << 22) / vectors);
  const double wanted_q = std::ceil(std::sqrt(static_cast<double>(k))) + 1;
  // For 1024 vectors most_q is sqrt(4194304 / 1024) = 64. With k = 100 the wanted 11 is used; with
  // k = 10000 the wanted 101 is cut to 64, giving at most 64 * 64 * 1024 = 2^22 pairs. The lower
  // limit of 1 keeps largest_kept valid.
  const std::size_t q = static_cast<std::size_t>(std::max(1.0, std::min({wanted_q, most_q, 4096.0})));
  std::vector<table_pair> pairs = extreme_pairs(groups, extremes_of(sweep, q, threads), threads);
  const auto at_or_below_floor = [floor](const table_pair& p) { return !(p.distance > floor); };
  // A pair exactly at the floor is dropped too, as the floor itself is excluded.
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), at_or_below_floor), pairs.end());
  std::sort(pairs.begin(), pairs.end(),
            [](const table_pair& a, const table_pair& b) { return a.distance > b.distance; });
  std::uint64_t taken = 0;
  for (const table_pair& p : pairs) {
    // A pair of groups counts with its member_weight, not as one. With weights 2 and 3 and k = 4,
    // the second pair brings the sum to 5 and its distance is returned.
    taken += member_weight(groups, p);
    if (taken >= k) return p.distance;
  }
  // The sampled pairs above the floor weigh less than k together, so they prove nothing about the
  // k-th distance.
  return none;
}

}  // namespace spectral::search
