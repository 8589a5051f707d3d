#include "histogram.h"

#include <algorithm>
#include <cmath>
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
  std::vector<double> edge_ticks;  // edge(k) * 10^12 in double, for the fast test

  long double edge(std::int64_t k) const { return static_cast<long double>(k) * width; }

  std::int64_t exact_bin(long double d) const {
    std::int64_t k = static_cast<std::int64_t>(std::floor(d / width));
    if (k < 0) k = 0;
    while (k > 0 && edge(k) > d) --k;
    while (edge(k + 1) <= d) ++k;
    return k;
  }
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

}  // namespace

void run_histogram(const options& chosen, const spectra_table& table, int threads, result_output& out) {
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
  // so the exact distance must be cheap.
  std::vector<double> columns(static_cast<std::size_t>(dim) * n);
  std::vector<long double> exact_columns(static_cast<std::size_t>(dim) * n);
  for (std::size_t g = 0; g < n; ++g) {
    for (int p = 0; p < dim; ++p) {
      const std::int64_t t = table.ticks(g, p);
      columns[static_cast<std::size_t>(p) * n + g] = static_cast<double>(t);
      exact_columns[static_cast<std::size_t>(p) * n + g] = tick_value(t);
    }
  }

  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(static_cast<std::size_t>(bin_count), 0));
  std::vector<std::uint64_t> exact_decisions(static_cast<std::size_t>(threads), 0);
  spectral::console::progress_meter shown("histogram", n);
  // Small grains: row i costs n - i pairs, so ranges late in the order are
  // cheap and the load evens out.
  for_each_range(threads, n, 16, [&](std::size_t first, std::size_t last, int worker) {
    std::vector<std::uint64_t>& count = counts[static_cast<std::size_t>(worker)];
    std::uint64_t& exact = exact_decisions[static_cast<std::size_t>(worker)];
    double sums[block];
    double own[max_order];
    long double own_exact[max_order];
    for (std::size_t i = first; i < last; ++i) {
      for (int p = 0; p < dim; ++p) {
        own[p] = columns[static_cast<std::size_t>(p) * n + i];
        own_exact[p] = exact_columns[static_cast<std::size_t>(p) * n + i];
      }
      for (std::size_t j0 = i + 1; j0 < n; j0 += block) {
        const std::size_t m = std::min(block, n - j0);
        for (std::size_t t = 0; t < m; ++t) sums[t] = 0;
        for (int p = 0; p < dim; ++p) {
          const double* column = columns.data() + static_cast<std::size_t>(p) * n + j0;
          const double x = own[p];
          for (std::size_t t = 0; t < m; ++t) sums[t] += std::fabs(column[t] - x);
        }
        for (std::size_t t = 0; t < m; ++t) {
          const double s = sums[t];
          const std::int64_t k = static_cast<std::int64_t>(s * per_bin);
          if (k + 1 < bin_count && b.edge_ticks[static_cast<std::size_t>(k)] + edge_margin_ticks < s &&
              s + edge_margin_ticks < b.edge_ticks[static_cast<std::size_t>(k) + 1]) {
            ++count[static_cast<std::size_t>(k)];
          } else {
            ++exact;
            // exact_distance's sum, in its order: i's value minus j's.
            long double d = 0.0L;
            for (int p = 0; p < dim; ++p) {
              d = d + std::fabs(own_exact[p] - exact_columns[static_cast<std::size_t>(p) * n + j0 + t]);
            }
            const std::int64_t e = b.exact_bin(d);
            if (e >= bin_count) throw std::logic_error("a distance beyond the bins");
            ++count[static_cast<std::size_t>(e)];
          }
        }
      }
    }
  }, &shown);
  shown.finish();

  std::vector<std::uint64_t> total(static_cast<std::size_t>(bin_count), 0);
  std::uint64_t exact = 0;
  for (std::size_t w = 0; w < counts.size(); ++w) {
    for (std::int64_t k = 0; k < bin_count; ++k) total[static_cast<std::size_t>(k)] += counts[w][static_cast<std::size_t>(k)];
    exact += exact_decisions[w];
  }
  std::int64_t last_bin = bin_count - 1;
  while (last_bin > 0 && total[static_cast<std::size_t>(last_bin)] == 0) --last_bin;
  const std::uint64_t pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * (n - 1) / 2;
  std::string text = "kind: pairs\nrecords: " + std::to_string(pairs) + "\nwidth: ";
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
