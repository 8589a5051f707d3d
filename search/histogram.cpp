#include "histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "progress.h"
#include "row_share.h"
#include "work_ranges.h"

namespace spectral_search {

namespace {

// The bins in long double: edge k is (long double)k * width, and a distance
// d belongs to the bin k with edge(k) <= d < edge(k + 1).
struct bins {
  long double width;

  long double edge(std::int64_t k) const { return static_cast<long double>(k) * width; }
};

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
// rounded), within edge_error of edge(k) 10^12 (see run_histogram).  A sum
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

// place_sums for wide bins (see wide_bins in run_histogram), where the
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

// The bin of an exact distance d from a guess k at most a few bins off.
inline std::size_t bin_from_guess(long double d, std::size_t k, const long double* edges, std::size_t bin_count) {
  while (k > 0 && d < edges[k]) --k;
  while (k + 1 < bin_count && d >= edges[k + 1]) ++k;
  if (d >= edges[k + 1]) throw std::logic_error("a distance beyond the bins");
  return k;
}

// What every worker reads, passed by value so that the compiler knows the
// counts written cannot change it.
struct histogram_work {
  std::size_t n;
  int used;           // coordinates that vary
  std::size_t row;    // doubles in a row of exact
  std::size_t bins;
  double last_bin;
  bool edge_decides;
  bool wide_bins;
  double per_bin;
  double edge_step;
  double margin;
  const double* columns;
  const double* tick_rows;  // the ticks graph by graph
  const double* exact;
  const double* edge_hi;
  const double* edge_lo;
  const long double* edges;
};

// The pairs (i, j), i < j, with j in the tile [j_first, j_first + block),
// counted into the worker's counters: counter (bin << lane_shift) + lane.  The tile's columns and rows
// (56 KB for 9 coordinates) stay in the level 2 cache while every earlier
// graph is set against them; row by row, all of them would stream from
// memory once per graph.
template <unsigned lane_shift>
void count_tile(const histogram_work w, std::size_t j_first, std::uint64_t* lanes, std::uint64_t& exact_count) {
  constexpr std::size_t lane_mask = (std::size_t{1} << lane_shift) - 1;
  const std::size_t j_end = std::min(w.n, j_first + block);
  double sums[block];
  // code_of[block] is a pair counted nowhere, for the padding.
  std::int64_t code_of[block + 1];
  code_of[block] = by_ticks;
  // The pairs of a block the tick sum cannot place: the graph, the edge
  // nearest its tick sum, and how to decide it.
  std::uint32_t unsure[block + group];
  double own[max_order];
  for (std::size_t i = 0; i + 1 < j_end; ++i) {
    for (int q = 0; q < w.used; ++q) own[q] = w.tick_rows[i * static_cast<std::size_t>(w.used) + static_cast<std::size_t>(q)];
    const double* own_exact = w.exact + i * w.row;
    // The exact distance to graph j0 + t from the row of j0 + t: each is
    // exact_distance's sum in its order, i's value minus j's, its first
    // term taken as is (0 + t is t).
    const auto value = [&](const double* r, int q) {
      return static_cast<long double>(r[q]) + static_cast<long double>(r[w.used + q]);
    };
    const auto distance = [&](const double* r) {
      if (w.used == 0) return 0.0L;
      long double d = std::fabs(value(own_exact, 0) - value(r, 0));
      for (int q = 1; q < w.used; ++q) d = d + std::fabs(value(own_exact, q) - value(r, q));
      return d;
    };
    {
      const std::size_t j0 = std::max(i + 1, j_first);
      const std::size_t m = j_end - j0;
      tick_sums(w.columns + j0, w.n, own, w.used, m, sums);
      // Without branches: about half of the pairs are unsure for L and
      // Q, so a branch here would be mispredicted half the time.  The
      // counts go to four lanes in turn: pairs in a row often fall in one
      // bin, and one counter would make each addition wait on the last.
      if (w.wide_bins) {
        place_sums_wide(sums, m, w.per_bin, w.edge_step, w.margin, w.last_bin, code_of);
      } else {
        place_sums(sums, m, w.per_bin, w.edge_step, w.margin, w.last_bin, w.edge_decides, code_of);
      }
      std::size_t unsure_count = 0;
      for (std::size_t t = 0; t < m; ++t) {
        const std::uint64_t code = static_cast<std::uint64_t>(code_of[t]);
        const std::uint64_t unsure_pair = (code & 3) != by_ticks;
        lanes[((code >> 2) << lane_shift) + (t & lane_mask)] += 1 - unsure_pair;
        unsure[unsure_count] = static_cast<std::uint32_t>(t);
        unsure_count += unsure_pair;
      }
      exact_count += unsure_count;
      // The list is padded to whole groups with pairs not counted.
      for (std::size_t u = unsure_count; u % group != 0; ++u) {
        unsure[u] = block;
      }
      const double* rows = w.exact + j0 * w.row;
      for (std::size_t u = 0; u < unsure_count; u += group) {
        // A group's sums side by side, so that they overlap (one alone
        // waits on each addition), and each set against its edge without
        // a branch: whether d < edge(k) is a coin toss for pairs on it.
        const double* r[group];
        for (std::size_t k = 0; k < group; ++k) r[k] = rows + unsure[u + k] * w.row;
        long double found[group];
        if (w.used == 0) {
          for (std::size_t k = 0; k < group; ++k) found[k] = 0.0L;
        } else {
          const long double x = value(own_exact, 0);
          for (std::size_t k = 0; k < group; ++k) found[k] = std::fabs(x - value(r[k], 0));
          for (int q = 1; q < w.used; ++q) {
            const long double y = value(own_exact, q);
            for (std::size_t k = 0; k < group; ++k) found[k] = found[k] + std::fabs(y - value(r[k], q));
          }
        }
        std::int32_t guessed = 0;
        for (std::size_t k = 0; k < group; ++k) {
          const std::uint64_t code = static_cast<std::uint64_t>(code_of[unsure[u + k]]);
          const std::uint64_t how = code & 3;
          const std::size_t e = code >> 2;
          const long double edge = static_cast<long double>(w.edge_hi[e]) + static_cast<long double>(w.edge_lo[e]);
          const std::size_t bin = e - static_cast<std::size_t>(found[k] < edge);
          lanes[(bin << lane_shift) + (k & lane_mask)] += how == by_edge;
          guessed |= static_cast<std::int32_t>(how == by_guess);
        }
        if (guessed != 0) {
          // Rare: the sum again, alone, the same operations in the same
          // order.
          for (std::size_t k = 0; k < group; ++k) {
            const std::uint64_t code = static_cast<std::uint64_t>(code_of[unsure[u + k]]);
            if ((code & 3) != by_guess) continue;
            lanes[bin_from_guess(distance(r[k]), code >> 2, w.edges, w.bins) << lane_shift] += 1;
          }
        }
      }
    }
  }
}

}  // namespace

void run_histogram(const options& chosen, const spectra_table& table, int threads, const cluster& ranks,
                   result_output& out) {
  const std::size_t n = table.size();
  const int dim = table.dimension();
  const double tick = static_cast<double>(ticks_per_unit);
  // Every distance is at most twice the largest absolute sum.
  const double most_ticks = 2 * table.largest_abs_sum() * tick + 16;
  if (!(most_ticks < 9.0e15)) throw std::runtime_error("spectra too large for the exact tick sums");
  bins b{chosen.distance};
  const long double most = static_cast<long double>(2 * table.largest_abs_sum()) + 1;
  const std::int64_t bin_count = static_cast<std::int64_t>(most / b.width) + 3;
  if (bin_count > 100000000) throw std::runtime_error("a width that small makes more than 10^8 bins");
  const double edge_step = static_cast<double>(b.width * ticks_per_unit);
  const double per_bin = 1.0 / edge_step;
  const double edge_error = 2.5e-16 * (static_cast<double>(bin_count) * edge_step + 1);
  const double margin = std::max(2.0, 0.2 + edge_error);
  // A pair within the margin of edge k has |d 10^12 - edge(k) 10^12| below
  // 0.1 + margin + edge_error < 2 margin, and the edges next to edge(k) are
  // more than edge_step - 2 edge_error > edge_step - 2 margin away; with
  // edge_step > 4 margin d lies in bin k - 1 or k, and d < edge(k) alone
  // tells which.
  const std::int32_t edge_decides = edge_step > 4 * margin ? 1 : 0;
  // Wide bins: edge_step >= 64 ticks and every sum and edge below 2^50.
  // Then k = round(s per_bin) is within 0.5 + 2^-51 s / edge_step of
  // s / edge_step (per_bin and the product each rounded at 2^-53), and
  // a_k within 2^-53 a_k of k edge_step, so |s - a_k| <= edge_step / 2 + 1,
  // and edge_error <= 0.3, margin = 2.  A sum at least the margin above a_k
  // has d 10^12 > s - 0.1 > edge(k) 10^12 and
  // d 10^12 < s + 0.1 <= a_k + edge_step / 2 + 1.1 < edge(k + 1) 10^12 (the
  // edges are edge_step apart within 2 edge_error); below a_k likewise bin
  // k - 1.  A sum within the margin is by_edge.
  const bool wide_bins = edge_step >= 64 && static_cast<double>(bin_count + 1) * edge_step < 0x1p50 && margin == 2.0;

  // Coordinates where every graph has the same eigenvalue add +0 to every
  // sum (x - x is +0, and s + 0 is s for s >= 0), so they are left out: the
  // least Laplacian eigenvalue, for one.  The others keep their order.
  std::vector<int> varying;
  for (int p = 0; p < dim; ++p) {
    bool same = true;
    for (std::size_t g = 1; g < n && same; ++g) same = table.ticks(g, p) == table.ticks(0, p);
    if (!same) varying.push_back(p);
  }
  const int used = static_cast<int>(varying.size());
  const std::size_t row = 2 * static_cast<std::size_t>(used);

  // The ticks coordinate by coordinate, so that the tick sums run over
  // consecutive graphs and vectorise.
  // The x87 values graph by graph, so that the few graphs of a block whose
  // tick sum cannot decide are read as whole rows.  For L and Q about half
  // of all pairs lie on an edge (graphs whose spectra interlace are at an
  // integer distance 2 |m - m'|), so the exact distance must be cheap.  Each
  // long double v is kept as two doubles, hi = v rounded to 53 bits and
  // lo = v - hi (at most 11 bits, so exact): hi + lo in x87 gives v back
  // exactly, and two 8-byte loads are several times faster than one
  // 10-byte load.  A row is the hi of every used coordinate, then the lo.
  std::vector<double> columns(static_cast<std::size_t>(used) * n);
  std::vector<double> tick_rows(static_cast<std::size_t>(used) * n);
  // Room for a block of rows past the last: the padding of a block's list
  // reads the row block places on.
  std::vector<double> exact(row * (n + block), 0.0);
  for (std::size_t g = 0; g < n; ++g) {
    for (int q = 0; q < used; ++q) {
      const std::int64_t t = table.ticks(g, varying[static_cast<std::size_t>(q)]);
      const long double v = tick_value(t);
      const double hi = static_cast<double>(v);
      const double lo = static_cast<double>(v - static_cast<long double>(hi));
      if (static_cast<long double>(hi) + static_cast<long double>(lo) != v) {
        throw std::logic_error("an eigenvalue not held exactly by two doubles");
      }
      columns[static_cast<std::size_t>(q) * n + g] = static_cast<double>(t);
      tick_rows[g * static_cast<std::size_t>(used) + static_cast<std::size_t>(q)] = static_cast<double>(t);
      exact[g * row + static_cast<std::size_t>(q)] = hi;
      exact[g * row + static_cast<std::size_t>(used + q)] = lo;
    }
  }

  // Per worker one counter per bin and lane: four lanes, or one where the
  // bins are so many that four would cost more memory than they save time.
  const std::size_t bins_in_lane = static_cast<std::size_t>(bin_count);
  const unsigned lane_shift = bins_in_lane <= 65536 ? 2 : 0;
  const std::size_t lane_count = std::size_t{1} << lane_shift;
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(lane_count * bins_in_lane, 0));
  std::vector<std::uint64_t> exact_decisions(static_cast<std::size_t>(threads), 0);
  std::vector<long double> edges(static_cast<std::size_t>(bin_count) + 1);
  // The edges as two doubles as well, like the values.
  std::vector<double> edge_hi(static_cast<std::size_t>(bin_count) + 1);
  std::vector<double> edge_lo(static_cast<std::size_t>(bin_count) + 1);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    edges[k] = b.edge(static_cast<std::int64_t>(k));
    edge_hi[k] = static_cast<double>(edges[k]);
    edge_lo[k] = static_cast<double>(edges[k] - static_cast<long double>(edge_hi[k]));
    if (static_cast<long double>(edge_hi[k]) + static_cast<long double>(edge_lo[k]) != edges[k]) {
      throw std::logic_error("a bin edge not held exactly by two doubles");
    }
  }
  const histogram_work work{n, used, row, bins_in_lane, static_cast<double>(bin_count - 1), edge_decides != 0, wide_bins,
                            per_bin, edge_step, margin, columns.data(), tick_rows.data(), exact.data(), edge_hi.data(),
                            edge_lo.data(), edges.data()};
  // Tiles from the last, the costliest (tile t pairs its graphs with all
  // t block graphs before it), so that the cheap ones even out the end.
  // Under several ranks each takes every ranks.size()-th tile, so that
  // every rank gets costly and cheap ones; its bins are summed with the
  // other ranks' below.
  const std::size_t tiles = (n + block - 1) / block;
  const row_share mine(tiles, ranks.rank(), ranks.size(), 1);
  spectral::console::progress_meter shown("histogram", mine.count());
  for_each_range(threads, mine.count(), 1, [&](std::size_t first, std::size_t last, int worker) {
    for (std::size_t at = first; at < last; ++at) {
      const std::size_t k = mine.row(at);
      std::uint64_t* lanes = counts[static_cast<std::size_t>(worker)].data();
      std::uint64_t& exact_count = exact_decisions[static_cast<std::size_t>(worker)];
      if (lane_shift == 2) {
        count_tile<2>(work, (tiles - 1 - k) * block, lanes, exact_count);
      } else {
        count_tile<0>(work, (tiles - 1 - k) * block, lanes, exact_count);
      }
    }
  }, &shown);
  shown.finish();

  // The bins, then the exact decisions, summed over workers and ranks.
  std::vector<std::uint64_t> total(static_cast<std::size_t>(bin_count) + 1, 0);
  for (std::size_t w = 0; w < counts.size(); ++w) {
    for (std::size_t k = 0; k < lane_count * bins_in_lane; ++k) total[k >> lane_shift] += counts[w][k];
    total.back() += exact_decisions[w];
  }
  if (ranks.size() > 1) total = sum_over_ranks(ranks, total);
  const std::uint64_t exact_total = total.back();
  total.pop_back();
  if (!ranks.is_root()) return;
  std::int64_t last_bin = bin_count - 1;
  while (last_bin > 0 && total[static_cast<std::size_t>(last_bin)] == 0) --last_bin;
  const std::uint64_t pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * (n - 1) / 2;
  // records_text as distribution_bins writes it, for plot_distribution's title.
  std::string grouped = std::to_string(pairs);
  for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(static_cast<std::size_t>(at), ",");
  // file as well, for the first line of plot_distribution's title.
  const std::string& input = chosen.input;
  const std::string file = input == "-" ? "standard input" : input.substr(input.find_last_of('/') + 1);
  std::string text = "file: " + file + "\nkind: pairs\nrecords: " + std::to_string(pairs) + "\nrecords_text: " + grouped + "\nwidth: ";
  char buffer[64];
  text.append(buffer, format_distance(b.width, buffer));
  text += "\ndecided on the exact distance: " + std::to_string(exact_total) + "\n";
  out.write(text);
  for (std::int64_t k = 0; k <= last_bin; ++k) {
    text.clear();
    text.append(buffer, format_distance(b.edge(k), buffer));
    text += ' ';
    text.append(buffer, format_distance(b.edge(k + 1), buffer));
    text += ' ' + std::to_string(total[static_cast<std::size_t>(k)]) + '\n';
    out.write(text);
  }
}

}  // namespace spectral_search
