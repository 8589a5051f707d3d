#include "pair_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "histogram.h"
#include "kd_index.h"
#include "progress.h"
#include "work_ranges.h"
#include "spectra_table.h"

namespace spectral_search {

namespace {

// The distance tools' "less than" query keeps d < D - tolerance, with the
// double 1e-11 widened to long double and the difference taken there.
const long double distance_tolerance = static_cast<long double>(1e-11);

struct near_pair {
  std::uint32_t first;   // the earlier graph in input order
  std::uint32_t second;
  long double distance;
};

using neighbour_list = std::vector<std::pair<std::uint32_t, double>>;

// Every pair (i, j), i < j, whose exact distance passes keep(d) among those
// within radius in double; per worker, unsorted.
template <typename keep_type>
std::vector<near_pair> pairs_within(const spectra_table& table, const kd_index& index, int threads,
                                    double radius, const keep_type& keep, const char* label) {
  std::vector<std::vector<near_pair>> parts(static_cast<std::size_t>(threads));
  spectral::console::progress_meter shown(label, table.size());
  for_each_range(threads, table.size(), 256, [&](std::size_t first, std::size_t last, int worker) {
    neighbour_list found;
    std::vector<near_pair>& part = parts[static_cast<std::size_t>(worker)];
    for (std::size_t i = first; i < last; ++i) {
      index.within(i, radius, found);
      for (const auto& [j, rough] : found) {
        if (j <= i) continue;
        const long double d = table.distance(i, j);
        if (keep(d)) part.push_back({static_cast<std::uint32_t>(i), j, d});
      }
    }
  }, &shown);
  shown.finish();
  std::vector<near_pair> all;
  for (std::vector<near_pair>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    std::vector<near_pair>().swap(part);
  }
  return all;
}

void sort_pairs(std::vector<near_pair>& pairs, const graph_names& names) {
  std::sort(pairs.begin(), pairs.end(), [&](const near_pair& a, const near_pair& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (names.number(a.first) != names.number(b.first)) return names.number(a.first) < names.number(b.first);
    if (names.number(a.second) != names.number(b.second)) return names.number(a.second) < names.number(b.second);
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
}

void append_distance(long double d, std::string& text) {
  char buffer[64];
  text.append(buffer, format_distance(d, buffer));
}

void write_pairs(const std::vector<near_pair>& pairs, std::size_t most, const graph_names& names,
                 result_output& out) {
  std::string text;
  for (std::size_t k = 0; k < pairs.size() && k < most; ++k) {
    text.clear();
    names.append(pairs[k].first, text);
    text += ", ";
    names.append(pairs[k].second, text);
    text += " : ";
    append_distance(pairs[k].distance, text);
    text += '\n';
    out.write(text);
  }
}

void run_below(const options& chosen, const spectra_table& table, const kd_index& index, int threads,
               const graph_names& names, result_output& out) {
  const long double bound = chosen.distance - distance_tolerance;
  const double radius = static_cast<double>(bound) + double_distance_slack;
  std::vector<near_pair> pairs =
      pairs_within(table, index, threads, radius, [bound](long double d) { return d < bound; }, "pairs below");
  if (chosen.count_only) {
    out.write(std::to_string(pairs.size()) + "\n");
    return;
  }
  sort_pairs(pairs, names);
  write_pairs(pairs, pairs.size(), names, out);
}

// The double distance of every graph to its nearest other graph.
std::vector<double> nearest_distances(const spectra_table& table, const kd_index& index, int threads) {
  std::vector<double> nearest(table.size());
  spectral::console::progress_meter shown("nearest neighbours", table.size());
  for_each_range(threads, table.size(), 1024, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t g = first; g < last; ++g) nearest[g] = index.nearest_other(g);
  }, &shown);
  return nearest;
}

// The K nearest pairs.  If at least 2K graphs have their nearest other graph
// within r (in double), at least K distinct pairs lie within r, since a pair
// is some graph's nearest for at most its two graphs; the K-th least exact
// distance is then at most r + slack, and every pair up to it lies within
// r + 2 slack in double.  With too few graphs the radius doubles until K
// pairs (or all of them) are in.
void run_nearest(const options& chosen, const spectra_table& table, const kd_index& index, int threads,
                 const graph_names& names, result_output& out) {
  const std::size_t n = table.size();
  const std::uint64_t all_pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * (n - 1) / 2;
  const std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(chosen.k), all_pairs);
  if (wanted == 0) return;
  std::vector<double> nearest = nearest_distances(table, index, threads);
  std::sort(nearest.begin(), nearest.end());
  double r = 2 * wanted <= n ? nearest[2 * wanted - 1] : nearest.back();
  for (;;) {
    const double radius = r + 2 * double_distance_slack;
    std::vector<near_pair> pairs =
        pairs_within(table, index, threads, radius, [](long double) { return true; }, "nearest pairs");
    // Only pairs surely within r + slack count: the others may miss closer
    // pairs outside the radius.
    std::size_t sure = 0;
    for (const near_pair& p : pairs) sure += p.distance <= static_cast<long double>(r) + double_distance_slack;
    if (sure >= wanted || pairs.size() == all_pairs) {
      sort_pairs(pairs, names);
      write_pairs(pairs, static_cast<std::size_t>(wanted), names, out);
      return;
    }
    r = r > 0 ? 2 * r : 1e-6;
  }
}

// For every graph its nearest other graph(s): all candidates within the
// double nearest distance plus slack, the least exact distance among them.
void run_neighbours(const spectra_table& table, const kd_index& index, int threads, const graph_names& names,
                    result_output& out) {
  const std::size_t n = table.size();
  std::vector<long double> best(n, std::numeric_limits<long double>::infinity());
  std::vector<std::vector<std::uint32_t>> mates(n);
  spectral::console::progress_meter shown("neighbours", n);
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
  }, &shown);
  shown.finish();

  std::string text;
  std::size_t largest = n;
  std::size_t smallest = n;
  for (std::size_t g = 0; g < n; ++g) {
    if (mates[g].empty()) continue;
    if (largest == n || best[g] > best[largest]) largest = g;
    if (smallest == n || best[g] < best[smallest]) smallest = g;
  }
  text = "graphs: " + std::to_string(n) + "\n";
  if (largest < n) {
    text += "largest distance to a nearest graph: ";
    append_distance(best[largest], text);
    text += " (graph ";
    names.append(largest, text);
    text += ")\nsmallest distance to a nearest graph: ";
    append_distance(best[smallest], text);
    text += " (graph ";
    names.append(smallest, text);
    text += ")\n";
  }
  out.write(text);
  for (std::size_t g = 0; g < n; ++g) {
    if (mates[g].empty()) continue;
    text.clear();
    names.append(g, text);
    text += " :";
    for (const std::uint32_t h : mates[g]) {
      text += ' ';
      names.append(h, text);
    }
    text += " : ";
    append_distance(best[g], text);
    text += '\n';
    out.write(text);
  }
}

}  // namespace

void run_pair_command(const options& chosen, graph_input& input, int threads, result_output& out) {
  graph_names names(chosen.names == naming::graph6);
  const spectra_table table(input, chosen.matrix, threads, names);
  if (table.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("more than 4,294,967,295 graphs");
  }
  if (chosen.what == command::histogram) {
    run_histogram(chosen, table, threads, out);
    return;
  }
  const kd_index index(table);
  switch (chosen.what) {
    case command::below:
      run_below(chosen, table, index, threads, names, out);
      break;
    case command::nearest:
      run_nearest(chosen, table, index, threads, names, out);
      break;
    case command::neighbours:
      run_neighbours(table, index, threads, names, out);
      break;
    default:
      break;
  }
}

}  // namespace spectral_search
