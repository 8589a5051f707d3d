#include "histogram.h"

#include <algorithm>
#include <cmath>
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
  std::vector<double> edge_ticks;  // edge(k) * 10^12 in double, for the fast test

  long double edge(std::int64_t k) const { return static_cast<long double>(k) * width; }
};

// Pairs are compared in ticks: the integer distance s = sum |k_p - l_p| is
// exact in double (every term and partial sum is an integer below 2^53), and
// the x87 distance d satisfies |d 10^12 - s| < 0.1 (the roundings of
// exact_spectrum.h and the n additions at 2^-64 relative).  A bin edge
// e = edge(k) 10^12, itself rounded to double (off by < 0.1), is crossed only
// when |s - e| < 1; such pairs, and pairs whose quick bin guess is off, are
// decided on the exact distance.
constexpr double edge_margin_ticks = 2.0;
constexpr std::size_t block = 256;

// sums[t] = sum over p of |columns[p n + t] - own[p]| for t < m: the tick
// distances from one graph to m consecutive others.  Built for AVX2 as well
// where the processor has it (exact either way: integers below 2^53).
__attribute__((target_clones("avx2", "default"))) void tick_sums(const double* columns, std::size_t n,
                                                                 const double* own, int dim, std::size_t m,
                                                                 double* sums) {
  for (std::size_t t = 0; t < m; ++t) sums[t] = 0;
  for (int p = 0; p < dim; ++p) {
    const double* column = columns + static_cast<std::size_t>(p) * n;
    const double x = own[p];
    for (std::size_t t = 0; t < m; ++t) sums[t] += std::fabs(column[t] - x);
  }
}

// For each tick sum its bin guess (capped at last_bin) and whether the sum
// lies more than the margin inside that bin, so that the exact distance is
// surely there too: a loop without branches that vectorises (with AVX2's
// gathers where there are).
__attribute__((target_clones("avx2", "default"))) void place_sums(const double* sums, std::size_t m, double per_bin,
                                                                  std::int32_t last_bin, const double* edge_ticks,
                                                                  std::int32_t* bin_of, std::int32_t* sure_of) {
  for (std::size_t t = 0; t < m; ++t) {
    const double s = sums[t];
    std::int32_t k = static_cast<std::int32_t>(s * per_bin);
    k = k < last_bin ? k : last_bin;
    bin_of[t] = k;
    sure_of[t] = (edge_ticks[k] + edge_margin_ticks < s) & (s + edge_margin_ticks < edge_ticks[k + 1]);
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
  bins b{chosen.distance, {}};
  const long double most = static_cast<long double>(2 * table.largest_abs_sum()) + 1;
  const std::int64_t bin_count = static_cast<std::int64_t>(most / b.width) + 3;
  if (bin_count > 100000000) throw std::runtime_error("a width that small makes more than 10^8 bins");
  for (std::int64_t k = 0; k <= bin_count; ++k) b.edge_ticks.push_back(static_cast<double>(b.edge(k) * ticks_per_unit));
  const double per_bin = 1.0 / static_cast<double>(b.width * ticks_per_unit);

  // The ticks coordinate by coordinate, so that the inner loop runs over
  // consecutive graphs and vectorises.
  // The x87 values too: for L and Q about half of all pairs lie on an edge
  // (graphs whose spectra interlace are at an integer distance 2 |m - m'|),
  // so the exact distance must be cheap.  Each long double v is kept as two
  // doubles, hi = v rounded to 53 bits and lo = v - hi (at most 11 bits, so
  // exact): hi + lo in x87 gives v back exactly, and two 8-byte loads are
  // several times faster than one 10-byte load.
  std::vector<double> columns(static_cast<std::size_t>(dim) * n);
  std::vector<double> exact_hi(static_cast<std::size_t>(dim) * n);
  std::vector<double> exact_lo(static_cast<std::size_t>(dim) * n);
  for (std::size_t g = 0; g < n; ++g) {
    for (int p = 0; p < dim; ++p) {
      const std::int64_t t = table.ticks(g, p);
      const std::size_t at = static_cast<std::size_t>(p) * n + g;
      const long double v = tick_value(t);
      columns[at] = static_cast<double>(t);
      exact_hi[at] = static_cast<double>(v);
      exact_lo[at] = static_cast<double>(v - static_cast<long double>(exact_hi[at]));
      if (static_cast<long double>(exact_hi[at]) + static_cast<long double>(exact_lo[at]) != v) {
        throw std::logic_error("an eigenvalue not held exactly by two doubles");
      }
    }
  }

  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(static_cast<std::size_t>(bin_count), 0));
  std::vector<std::uint64_t> exact_decisions(static_cast<std::size_t>(threads), 0);
  std::vector<long double> edges(static_cast<std::size_t>(bin_count) + 1);
  for (std::int64_t k = 0; k <= bin_count; ++k) edges[static_cast<std::size_t>(k)] = b.edge(k);
  // This rank's rows only; its bins are summed with the other ranks' below.
  const row_share rows(n, ranks.rank(), ranks.size());
  spectral::console::progress_meter shown("histogram", rows.count());
  // Small grains: row i costs n - i pairs, so ranges late in the order are
  // cheap and the load evens out.
  for_each_range(threads, rows.count(), 16, [&](std::size_t first, std::size_t last, int worker) {
    std::uint64_t* count = counts[static_cast<std::size_t>(worker)].data();
    std::uint64_t& exact = exact_decisions[static_cast<std::size_t>(worker)];
    double sums[block];
    std::int32_t bin_of[block];
    std::int32_t sure_of[block];
    // The pairs of a block the tick sum cannot place, with the sum's bin.
    std::uint32_t unsure[block + 4];  // room for the padding
    std::int64_t unsure_bin[block + 4];
    double own[max_order];
    long double own_exact[max_order];
    for (std::size_t row = first; row < last; ++row) {
      const std::size_t i = rows.row(row);
      for (int p = 0; p < dim; ++p) {
        own[p] = columns[static_cast<std::size_t>(p) * n + i];
        own_exact[p] = static_cast<long double>(exact_hi[static_cast<std::size_t>(p) * n + i]) +
                       static_cast<long double>(exact_lo[static_cast<std::size_t>(p) * n + i]);
      }
      for (std::size_t j0 = i + 1; j0 < n; j0 += block) {
        const std::size_t m = std::min(block, n - j0);
        tick_sums(columns.data() + j0, n, own, dim, m, sums);
        // Without branches: about half of the pairs are unsure for L and
        // Q, so a branch here would be mispredicted half the time.
        place_sums(sums, m, per_bin, static_cast<std::int32_t>(bin_count - 1), b.edge_ticks.data(), bin_of,
                   sure_of);
        std::size_t unsure_count = 0;
        for (std::size_t t = 0; t < m; ++t) {
          const std::int32_t k = bin_of[t];
          const std::int32_t sure = sure_of[t];
          count[k] += static_cast<std::uint64_t>(sure);
          unsure[unsure_count] = static_cast<std::uint32_t>(t);
          unsure_bin[unsure_count] = k;
          unsure_count += static_cast<std::size_t>(1 - sure);
        }
        exact += unsure_count;
        // The exact distances of the unsure pairs, four at a time so that
        // the four x87 sums overlap (one alone waits on each addition);
        // each is exact_distance's sum in its order, i's value minus j's.
        // The list is padded to a multiple of four with copies not counted.
        for (std::size_t u = unsure_count; u % 4 != 0; ++u) {
          unsure[u] = unsure[0];
          unsure_bin[u] = -1;
        }
        for (std::size_t u = 0; u < unsure_count; u += 4) {
          const double* hi = exact_hi.data() + j0;
          const double* lo = exact_lo.data() + j0;
          const std::size_t ja = unsure[u];
          const std::size_t jb = unsure[u + 1];
          const std::size_t jc = unsure[u + 2];
          const std::size_t jd = unsure[u + 3];
          long double da = 0.0L;
          long double db = 0.0L;
          long double dc = 0.0L;
          long double dd = 0.0L;
          for (int p = 0; p < dim; ++p) {
            const std::size_t at = static_cast<std::size_t>(p) * n;
            const long double x = own_exact[p];
            const auto value = [&](std::size_t j) {
              return static_cast<long double>(hi[at + j]) + static_cast<long double>(lo[at + j]);
            };
            da = da + std::fabs(x - value(ja));
            db = db + std::fabs(x - value(jb));
            dc = dc + std::fabs(x - value(jc));
            dd = dd + std::fabs(x - value(jd));
          }
          const long double found[4] = {da, db, dc, dd};
          for (int q = 0; q < 4; ++q) {
            std::int64_t k = unsure_bin[u + static_cast<std::size_t>(q)];
            if (k < 0) continue;
            const long double d = found[q];
            // The tick sum is within a few ticks of d, so its bin is at
            // most one away from d's.
            while (k > 0 && d < edges[static_cast<std::size_t>(k)]) --k;
            while (k + 1 < bin_count && d >= edges[static_cast<std::size_t>(k) + 1]) ++k;
            if (d >= edges[static_cast<std::size_t>(k) + 1]) throw std::logic_error("a distance beyond the bins");
            ++count[k];
          }
        }
      }
    }
  }, &shown);
  shown.finish();

  // The bins, then the exact decisions, summed over workers and ranks.
  std::vector<std::uint64_t> total(static_cast<std::size_t>(bin_count) + 1, 0);
  for (std::size_t w = 0; w < counts.size(); ++w) {
    for (std::int64_t k = 0; k < bin_count; ++k) total[static_cast<std::size_t>(k)] += counts[w][static_cast<std::size_t>(k)];
    total.back() += exact_decisions[w];
  }
  if (ranks.size() > 1) total = sum_over_ranks(ranks, total);
  const std::uint64_t exact = total.back();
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
  text += "\ndecided on the exact distance: " + std::to_string(exact) + "\n";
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
