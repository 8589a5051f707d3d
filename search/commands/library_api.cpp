#include "commands/library_api.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "input/graph_names.h"
#include "points/kd_index.h"
#include "points/spectra_table.h"

// The same searches as pair_commands.cpp (the kd-tree
// over the double spectra, every decision on the exact distance), kept
// apart from them so that the program's text output and this API can change
// independently; a later change may let the commands print these results.

namespace spectral::search::library {

namespace {

struct index_pair {
  std::uint32_t first;
  std::uint32_t second;
  long double distance;
};

using neighbour_list = std::vector<std::pair<std::uint32_t, double>>;

// Every graph read, with its spectrum, and the numbers that name them.
struct loaded_spectra {
  graph_names names{false};
  spectra_table table;
  loaded_spectra(graph_input& input, matrix_kind kind, int threads) : table(input, kind, threads, names) {
    if (table.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::runtime_error("more than 4,294,967,295 graphs");
    }
  }
};

template <typename keep_type>
std::vector<index_pair> pairs_within(const spectra_table& table, const kd_index& index, int threads,
                                     double radius, const keep_type& keep) {
  std::vector<std::vector<index_pair>> parts(static_cast<std::size_t>(threads));
  for_each_range(threads, table.size(), 256, [&](std::size_t first, std::size_t last, int worker) {
    neighbour_list found;
    std::vector<index_pair>& part = parts[static_cast<std::size_t>(worker)];
    for (std::size_t i = first; i < last; ++i) {
      index.within(i, radius, found);
      for (const auto& [j, rough] : found) {
        if (j <= i) continue;
        const long double d = table.distance(i, j);
        if (keep(d)) part.push_back({static_cast<std::uint32_t>(i), j, d});
      }
    }
  });
  std::vector<index_pair> all;
  for (std::vector<index_pair>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    std::vector<index_pair>().swap(part);
  }
  return all;
}

// Nearest first, then by graph numbers, at most `most` of them.
std::vector<found_pair> sorted_pairs(std::vector<index_pair>& pairs, const graph_names& names, std::size_t most) {
  std::sort(pairs.begin(), pairs.end(), [&](const index_pair& a, const index_pair& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (names.number(a.first) != names.number(b.first)) return names.number(a.first) < names.number(b.first);
    if (names.number(a.second) != names.number(b.second)) return names.number(a.second) < names.number(b.second);
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  std::vector<found_pair> out;
  out.reserve(std::min(most, pairs.size()));
  for (std::size_t k = 0; k < pairs.size() && k < most; ++k) {
    out.push_back({names.number(pairs[k].first), names.number(pairs[k].second), pairs[k].distance});
  }
  return out;
}

// The bin of d: edge(k) = (long double)k * width <= d < edge(k + 1).
std::int64_t exact_bin(long double d, long double width) {
  std::int64_t k = static_cast<std::int64_t>(std::floor(d / width));
  if (k < 0) k = 0;
  while (k > 0 && static_cast<long double>(k) * width > d) --k;
  while (static_cast<long double>(k + 1) * width <= d) ++k;
  return k;
}

}  // namespace

std::vector<found_pair> pairs_below(graph_input& input, matrix_kind kind, long double bound, int threads) {
  const loaded_spectra loaded(input, kind, threads);
  const kd_index index(loaded.table);
  const double radius = static_cast<double>(bound) + double_distance_slack;
  std::vector<index_pair> pairs =
      pairs_within(loaded.table, index, threads, radius, [bound](long double d) { return d < bound; });
  return sorted_pairs(pairs, loaded.names, pairs.size());
}

// As spectral_search's nearest: if at least 2K graphs have their nearest
// other graph within r (in double), at least K pairs lie within r + slack
// exactly, and every pair up to the K-th lies within r + 2 slack in double;
// with too few graphs the radius doubles until K pairs (or all) are in.
std::vector<found_pair> nearest_pairs(graph_input& input, matrix_kind kind, std::uint64_t k, int threads) {
  const loaded_spectra loaded(input, kind, threads);
  const spectra_table& table = loaded.table;
  const std::size_t n = table.size();
  const std::uint64_t all_pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * (n - 1) / 2;
  const std::uint64_t wanted = std::min(k, all_pairs);
  if (wanted == 0) return {};
  const kd_index index(table);
  std::vector<double> nearest(n);
  for_each_range(threads, n, 1024, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t g = first; g < last; ++g) nearest[g] = index.nearest_other(g);
  });
  std::sort(nearest.begin(), nearest.end());
  double r = 2 * wanted <= n ? nearest[2 * wanted - 1] : nearest.back();
  for (;;) {
    const double radius = r + 2 * double_distance_slack;
    std::vector<index_pair> pairs = pairs_within(table, index, threads, radius, [](long double) { return true; });
    std::uint64_t sure = 0;
    for (const index_pair& p : pairs) sure += p.distance <= static_cast<long double>(r) + double_distance_slack;
    if (sure >= wanted || pairs.size() == all_pairs) {
      return sorted_pairs(pairs, loaded.names, static_cast<std::size_t>(wanted));
    }
    r = r > 0 ? 2 * r : 1e-6;
  }
}

std::vector<nearest_graphs> neighbours(graph_input& input, matrix_kind kind, int threads) {
  const loaded_spectra loaded(input, kind, threads);
  const spectra_table& table = loaded.table;
  const std::size_t n = table.size();
  const kd_index index(table);
  std::vector<long double> best(n, std::numeric_limits<long double>::infinity());
  std::vector<std::vector<std::uint32_t>> mates(n);
  for_each_range(threads, n, 256, [&](std::size_t first, std::size_t last, int) {
    neighbour_list found;
    for (std::size_t g = first; g < last; ++g) {
      const double rough = index.nearest_other(g);
      if (!std::isfinite(rough)) continue;
      index.within(g, rough + 2 * double_distance_slack, found);
      std::sort(found.begin(), found.end());
      for (const auto& [h, d_rough] : found) {
        if (h == g) continue;
        const long double d = table.distance(g, h);
        if (d < best[g]) {
          best[g] = d;
          mates[g].clear();
        }
        if (d == best[g]) mates[g].push_back(h);
      }
    }
  });
  std::vector<nearest_graphs> out;
  for (std::size_t g = 0; g < n; ++g) {
    if (mates[g].empty()) continue;
    nearest_graphs entry{loaded.names.number(g), {}, best[g]};
    for (const std::uint32_t h : mates[g]) entry.mates.push_back(loaded.names.number(h));
    out.push_back(std::move(entry));
  }
  return out;
}

// Every pair's exact distance, binned on the long double edges: simple and
// O(N^2) in the x87 sum, as the tools compute it.
distance_histogram histogram(graph_input& input, matrix_kind kind, long double width, int threads) {
  if (!(width > 0) || !std::isfinite(width)) throw std::invalid_argument("the bin width must be positive and finite");
  const loaded_spectra loaded(input, kind, threads);
  const spectra_table& table = loaded.table;
  const std::size_t n = table.size();
  const int dim = table.dimension();
  const long double most = static_cast<long double>(2 * table.largest_abs_sum()) + 1;
  if (most / width > 1e8L) throw std::invalid_argument("a width that small makes more than 10^8 bins");
  const std::size_t bin_count = static_cast<std::size_t>(most / width) + 3;

  // The x87 values the distance tools hold, row by row.
  std::vector<long double> values(n * static_cast<std::size_t>(dim));
  for (std::size_t g = 0; g < n; ++g) {
    for (int p = 0; p < dim; ++p) values[g * dim + p] = tick_value(table.ticks(g, p));
  }
  std::vector<std::vector<std::uint64_t>> counts(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(bin_count, 0));
  for_each_range(threads, n, 16, [&](std::size_t first, std::size_t last, int worker) {
    std::vector<std::uint64_t>& count = counts[static_cast<std::size_t>(worker)];
    for (std::size_t i = first; i < last; ++i) {
      const long double* x = values.data() + i * dim;
      for (std::size_t j = i + 1; j < n; ++j) {
        const long double* y = values.data() + j * dim;
        long double d = 0.0L;
        for (int p = 0; p < dim; ++p) d = d + std::fabs(x[p] - y[p]);
        const std::int64_t e = exact_bin(d, width);
        if (e < 0 || static_cast<std::size_t>(e) >= bin_count) throw std::logic_error("a distance beyond the bins");
        ++count[static_cast<std::size_t>(e)];
      }
    }
  });
  distance_histogram out;
  out.graphs = n;
  out.pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * (n - 1) / 2;
  out.counts.assign(bin_count, 0);
  for (const auto& part : counts) {
    for (std::size_t k = 0; k < bin_count; ++k) out.counts[k] += part[k];
  }
  std::size_t last = bin_count;
  while (last > 0 && out.counts[last - 1] == 0) --last;
  out.counts.resize(last);
  return out;
}

}  // namespace spectral::search::library
