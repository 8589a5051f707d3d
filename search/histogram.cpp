#include "histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "progress.h"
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
enum : std::int32_t { by_ticks, by_edge, by_guess, no_pair };

// For each tick sum how it is decided (how_of) and slot_of: the bin for
// by_ticks, else the edge k nearest the sum.  The edges are taken as
// a_k = k * edge_step in double (edge_step the bin width in ticks, rounded),
// within edge_error of edge(k) 10^12 (see run_histogram).  A sum is placed
// by its ticks when it lies more than the margin inside the bin k - 1 or
// k, so that the exact distance is surely there too; by_edge is for sums
// within the margin of edge k when edge_decides is 1.  A loop without
// branches or table look-ups that vectorises.
__attribute__((target_clones("avx2", "default"))) void place_sums(const double* sums, std::size_t m, double per_bin,
                                                                  double edge_step, double margin,
                                                                  std::int32_t last_bin, std::int32_t edge_decides,
                                                                  std::int32_t* slot_of, std::int32_t* how_of) {
  for (std::size_t t = 0; t < m; ++t) {
    const double s = sums[t];
    std::int32_t k = static_cast<std::int32_t>(s * per_bin + 0.5);
    k = k < last_bin ? k : last_bin;
    const double e = static_cast<double>(k) * edge_step;
    // s >= 0 = a_0, so the bin k - below is at least 0.
    const std::int32_t below = s < e;
    const std::int32_t bin = k - below;
    const double low = static_cast<double>(bin) * edge_step;
    const double high = static_cast<double>(bin + 1) * edge_step;
    const std::int32_t sure = (low + margin < s) & (s + margin < high);
    const std::int32_t near = (s - e <= margin) & (e - s <= margin);
    slot_of[t] = k - (below & sure);
    how_of[t] = (1 - sure) * (by_guess - (near & edge_decides));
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
  std::size_t bins;   // bins, and counters in a lane
  std::int32_t last_bin;
  std::int32_t edge_decides;
  double per_bin;
  double edge_step;
  double margin;
  const double* columns;
  const double* exact;
  const double* edge_hi;
  const double* edge_lo;
  const long double* edges;
};

// The pairs (i, j), first <= i < last, i < j, counted into four lanes of
// w.bins counters.
void count_rows(const histogram_work w, std::size_t first, std::size_t last, std::uint64_t* lanes,
                std::uint64_t& exact_count) {
  double sums[block];
  std::int32_t slot_of[block];
  std::int32_t how_of[block];
  // The pairs of a block the tick sum cannot place: the graph, the edge
  // nearest its tick sum, and how to decide it.
  std::uint32_t unsure[block + group];
  std::int32_t unsure_edge[block + group];
  std::int32_t unsure_how[block + group];
  double own[max_order];
  for (std::size_t i = first; i < last; ++i) {
    for (int q = 0; q < w.used; ++q) own[q] = w.columns[static_cast<std::size_t>(q) * w.n + i];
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
    for (std::size_t j0 = i + 1; j0 < w.n; j0 += block) {
      const std::size_t m = std::min(block, w.n - j0);
      tick_sums(w.columns + j0, w.n, own, w.used, m, sums);
      // Without branches: about half of the pairs are unsure for L and
      // Q, so a branch here would be mispredicted half the time.  The
      // counts go to four lanes in turn: pairs in a row often fall in one
      // bin, and one counter would make each addition wait on the last.
      place_sums(sums, m, w.per_bin, w.edge_step, w.margin, w.last_bin, w.edge_decides, slot_of, how_of);
      std::size_t unsure_count = 0;
      for (std::size_t t = 0; t < m; ++t) {
        const std::int32_t how = how_of[t];
        const std::int32_t slot = slot_of[t];
        lanes[(t & 3) * w.bins + static_cast<std::size_t>(slot)] += static_cast<std::uint64_t>(how == by_ticks);
        unsure[unsure_count] = static_cast<std::uint32_t>(t);
        unsure_edge[unsure_count] = slot;
        unsure_how[unsure_count] = how;
        unsure_count += static_cast<std::size_t>(how != by_ticks);
      }
      exact_count += unsure_count;
      // The list is padded to whole groups with pairs not counted.
      for (std::size_t u = unsure_count; u % group != 0; ++u) {
        unsure[u] = unsure[0];
        unsure_edge[u] = 0;
        unsure_how[u] = no_pair;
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
          const std::int32_t how = unsure_how[u + k];
          const std::size_t e = static_cast<std::size_t>(unsure_edge[u + k]);
          const long double edge = static_cast<long double>(w.edge_hi[e]) + static_cast<long double>(w.edge_lo[e]);
          const std::size_t bin = e - static_cast<std::size_t>(found[k] < edge);
          lanes[(k & 3) * w.bins + bin] += static_cast<std::uint64_t>(how == by_edge);
          guessed |= static_cast<std::int32_t>(how == by_guess);
        }
        if (guessed != 0) {
          // Rare: the sum again, alone, the same operations in the same
          // order.
          for (std::size_t k = 0; k < group; ++k) {
            if (unsure_how[u + k] != by_guess) continue;
            ++lanes[bin_from_guess(distance(r[k]), static_cast<std::size_t>(unsure_edge[u + k]), w.edges, w.bins)];
          }
        }
      }
    }
  }
}

}  // namespace

void run_histogram(const options& chosen, const spectra_table& table, int threads, result_output& out) {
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
  std::vector<double> exact(row * n);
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
      exact[g * row + static_cast<std::size_t>(q)] = hi;
      exact[g * row + static_cast<std::size_t>(used + q)] = lo;
    }
  }

  // Per worker four lanes of bin_count counters.
  const std::size_t bins_in_lane = static_cast<std::size_t>(bin_count);
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(4 * bins_in_lane, 0));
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
  spectral::console::progress_meter shown("histogram", n);
  // Small grains: row i costs n - i pairs, so ranges late in the order are
  // cheap and the load evens out.
  const histogram_work work{n, used, row, bins_in_lane, static_cast<std::int32_t>(bin_count - 1), edge_decides,
                            per_bin, edge_step, margin, columns.data(), exact.data(), edge_hi.data(), edge_lo.data(),
                            edges.data()};
  for_each_range(threads, n, 16, [&](std::size_t first, std::size_t last, int worker) {
    count_rows(work, first, last, counts[static_cast<std::size_t>(worker)].data(),
               exact_decisions[static_cast<std::size_t>(worker)]);
  }, &shown);
  shown.finish();

  std::vector<std::uint64_t> total(static_cast<std::size_t>(bin_count), 0);
  std::uint64_t exact_total = 0;
  for (std::size_t w = 0; w < counts.size(); ++w) {
    for (std::size_t k = 0; k < 4 * bins_in_lane; ++k) total[k % bins_in_lane] += counts[w][k];
    exact_total += exact_decisions[w];
  }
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
