#include "commands/pair_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "commands/histogram.h"
#include "points/kd_index.h"
#include "progress.h"
#include "points/row_share.h"
#include "points/work_ranges.h"
#include "points/screened_spectra.h"
#include "points/spectra_table.h"

namespace spectral::search {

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

// What every pair command is given: the rows of this rank and the ranks
// its results are reduced over (rank 0 writes them).
struct share_context {
  const cluster& ranks;
  row_share rows;
  int threads;
};

// Every pair (i, j), i < j, of this rank's share whose exact distance
// passes keep(d) among those within radius in double; unsorted.
template <typename keep_type>
std::vector<near_pair> pairs_within(const search_points& table, const kd_index& index, const share_context& share,
                                    double radius, const keep_type& keep, const char* label) {
  std::vector<std::vector<near_pair>> parts(static_cast<std::size_t>(share.threads));
  index.pairs_within(radius, share.threads, share.ranks.rank(), share.ranks.size(),
                     [&](std::uint32_t i, std::uint32_t j, int worker) {
                       const long double d = table.distance(i, j);
                       if (keep(d)) parts[static_cast<std::size_t>(worker)].push_back({i, j, d});
                     }, label);
  std::vector<near_pair> all;
  for (std::vector<near_pair>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    std::vector<near_pair>().swap(part);
  }
  return all;
}

// Every rank's pairs on rank 0 (an empty list elsewhere).
std::vector<near_pair> gathered(const std::vector<near_pair>& mine, const cluster& ranks) {
  if (ranks.size() == 1) return mine;
  constexpr std::size_t size = 8 + spectral::layout::slot_size;
  byte_buffer bytes(mine.size() * size);
  for (std::size_t k = 0; k < mine.size(); ++k) {
    unsigned char* at = bytes.data() + k * size;
    spectral::layout::put_int32(at, static_cast<std::int32_t>(mine[k].first));
    spectral::layout::put_int32(at + 4, static_cast<std::int32_t>(mine[k].second));
    spectral::layout::put_extended(at + 8, mine[k].distance);
  }
  std::vector<near_pair> all;
  for (const byte_buffer& theirs : ranks.gather(bytes)) {
    for (std::size_t at = 0; at + size <= theirs.size(); at += size) {
      all.push_back({static_cast<std::uint32_t>(spectral::layout::get_int32(theirs.data() + at)),
                     static_cast<std::uint32_t>(spectral::layout::get_int32(theirs.data() + at + 4)),
                     spectral::layout::get_extended(theirs.data() + at + 8)});
    }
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

void run_below(const question& chosen, const search_points& table, const kd_index& index, const share_context& share,
               const graph_names& names, result_output& out) {
  const long double bound = below_bound(chosen.distance);
  const double radius = static_cast<double>(bound) + table.slack();
  std::vector<near_pair> pairs =
      pairs_within(table, index, share, radius, [bound](long double d) { return d < bound; }, "pairs below");
  if (chosen.count_only) {
    const std::uint64_t count = sum_over_ranks(share.ranks, {pairs.size()})[0];
    if (share.ranks.is_root()) out.write(std::to_string(count) + "\n");
    return;
  }
  pairs = gathered(pairs, share.ranks);
  if (!share.ranks.is_root()) return;
  sort_pairs(pairs, names);
  write_pairs(pairs, pairs.size(), names, out);
}

// The double distance of every graph to its nearest other graph, on every
// rank, each rank computing those of its rows.
std::vector<double> nearest_distances(const search_points& table, const kd_index& index, const share_context& share) {
  std::vector<double> mine(share.rows.count());
  spectral::console::progress_meter shown("nearest neighbours", mine.size());
  const std::vector<std::uint32_t> order = index.search_order();
  for_each_range(share.threads, mine.size(), 1024, [&](std::size_t first, std::size_t last, int) {
    for (std::size_t k = first; k < last; ++k) mine[k] = index.nearest_other(order[share.rows.row(k)]);
  }, &shown);
  if (share.ranks.size() == 1) return mine;
  byte_buffer bytes(mine.size() * sizeof(double));
  if (!mine.empty()) std::memcpy(bytes.data(), mine.data(), bytes.size());
  // By row rather than by graph: only their order of size matters.
  std::vector<double> nearest(table.size());
  const std::vector<byte_buffer> all = share.ranks.all_gather(bytes);
  for (int r = 0; r < share.ranks.size(); ++r) {
    const row_share theirs(table.size(), r, share.ranks.size());
    const byte_buffer& values = all[static_cast<std::size_t>(r)];
    for (std::size_t k = 0; k < theirs.count(); ++k) std::memcpy(&nearest[theirs.row(k)], values.data() + k * sizeof(double), sizeof(double));
  }
  return nearest;
}

// The K nearest pairs.  If at least 2K graphs have their nearest other graph
// within r (in double), at least K distinct pairs lie within r, since a pair
// is some graph's nearest for at most its two graphs; the K-th least exact
// distance is then at most r + slack, and every pair up to it lies within
// r + 2 slack in double.  With too few graphs the radius doubles until K
// pairs (or all of them) are in.
void run_nearest(const question& chosen, const search_points& table, const kd_index& index, const share_context& share,
                 const graph_names& names, result_output& out) {
  const double slack = table.slack();
  const std::size_t n = table.size();
  const std::uint64_t all_pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * (n - 1) / 2;
  const std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(chosen.k), all_pairs);
  if (wanted == 0) return;
  // A first round at radius 0 (the slack only): from 9 vertices on the
  // cospectral pairs alone often fill K, and a radius query that small is
  // far cheaper than a nearest-neighbour query for every graph.  Only when
  // it falls short is the radius taken from the graphs' nearest distances.
  double r = 0;
  bool estimated = false;
  for (;;) {
    const double radius = r + 2 * slack;
    std::vector<near_pair> pairs =
        pairs_within(table, index, share, radius, [](long double) { return true; }, "nearest pairs");
    // Only pairs surely within r + slack count: the others may miss closer
    // pairs outside the radius.
    std::uint64_t sure = 0;
    for (const near_pair& p : pairs) sure += p.distance <= static_cast<long double>(r) + slack;
    // Every rank decides on the same totals, so all go round together.
    const std::vector<std::uint64_t> totals = sum_over_ranks(share.ranks, {sure, pairs.size()});
    if (totals[0] >= wanted || totals[1] == all_pairs) {
      pairs = gathered(pairs, share.ranks);
      if (!share.ranks.is_root()) return;
      sort_pairs(pairs, names);
      write_pairs(pairs, static_cast<std::size_t>(wanted), names, out);
      return;
    }
    if (!estimated) {
      std::vector<double> nearest = nearest_distances(table, index, share);
      std::sort(nearest.begin(), nearest.end());
      const double guess = 2 * wanted <= n ? nearest[2 * wanted - 1] : nearest.back();
      estimated = true;
      if (guess > r) {
        r = guess;
        continue;
      }
    }
    r = r > 0 ? 2 * r : 1e-6;
  }
}

// Every rank's rows of best and mates, on rank 0.
void gather_neighbours(const share_context& share, const std::vector<std::uint32_t>& order,
                       std::vector<long double>& best, std::vector<std::vector<std::uint32_t>>& mates) {
  if (share.ranks.size() == 1) return;
  byte_buffer bytes;
  for (std::size_t k = 0; k < share.rows.count(); ++k) {
    const std::size_t g = order[share.rows.row(k)];
    const std::size_t at = bytes.size();
    bytes.resize(at + 8 + spectral::layout::slot_size + 4 * mates[g].size());
    spectral::layout::put_int32(bytes.data() + at, static_cast<std::int32_t>(g));
    spectral::layout::put_int32(bytes.data() + at + 4, static_cast<std::int32_t>(mates[g].size()));
    spectral::layout::put_extended(bytes.data() + at + 8, best[g]);
    for (std::size_t h = 0; h < mates[g].size(); ++h) {
      spectral::layout::put_int32(bytes.data() + at + 8 + spectral::layout::slot_size + 4 * h,
                                  static_cast<std::int32_t>(mates[g][h]));
    }
  }
  for (const byte_buffer& theirs : share.ranks.gather(bytes)) {
    for (std::size_t at = 0; at < theirs.size();) {
      const std::size_t g = static_cast<std::uint32_t>(spectral::layout::get_int32(theirs.data() + at));
      const std::size_t count = static_cast<std::uint32_t>(spectral::layout::get_int32(theirs.data() + at + 4));
      best[g] = spectral::layout::get_extended(theirs.data() + at + 8);
      at += 8 + spectral::layout::slot_size;
      mates[g].clear();
      for (std::size_t h = 0; h < count; ++h, at += 4) {
        mates[g].push_back(static_cast<std::uint32_t>(spectral::layout::get_int32(theirs.data() + at)));
      }
    }
  }
}

// For every graph its nearest other graph(s): all candidates within the
// double nearest distance plus slack, the least exact distance among them.
void run_neighbours(const search_points& table, const kd_index& index, const share_context& share,
                    const graph_names& names, result_output& out) {
  const std::size_t n = table.size();
  std::vector<long double> best(n, std::numeric_limits<long double>::infinity());
  std::vector<std::vector<std::uint32_t>> mates(n);
  spectral::console::progress_meter shown("neighbours", share.rows.count());
  const std::vector<std::uint32_t> order = index.search_order();
  for_each_range(share.threads, share.rows.count(), 256, [&](std::size_t first, std::size_t last, int) {
    neighbour_list found;
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t g = order[share.rows.row(k)];
      const double rough = index.nearest_other(g);
      if (!std::isfinite(rough)) continue;
      index.within(g, rough + 2 * table.slack(), found);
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
  gather_neighbours(share, order, best, mates);
  if (!share.ranks.is_root()) return;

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

long double below_bound(long double d) { return d - distance_tolerance; }

std::vector<table_pair> pairs_below(const spectra_table& table, long double bound, int threads) {
  const kd_index index(table);
  const single_process alone;
  const share_context share{alone, row_share(table.size(), 0, 1), threads};
  const double radius = static_cast<double>(bound) + double_distance_slack;
  std::vector<table_pair> found;
  for (const near_pair& p : pairs_within(table, index, share, radius, [bound](long double d) { return d < bound; },
                                         "pairs below")) {
    found.push_back({p.first, p.second, p.distance});
  }
  return found;
}

void run_pair_command(const question& chosen, graph_input& input, int threads, result_output& out) {
  graph_names names(chosen.names == naming::graph6);
  // below and nearest look only at near pairs: the double spectra find
  // them, and only their graphs' exact spectra are computed.  neighbours
  // needs every graph's exact spectrum, the histogram every pair's.
  if (chosen.what == command::below || chosen.what == command::nearest) {
    const screened_spectra table(input, chosen.matrix, threads, names);
    answer_pair_command(chosen, table, names, threads, single_process(), out);
    return;
  }
  const spectra_table table(input, chosen.matrix, threads, names);
  if (chosen.what == command::histogram) {
    run_histogram(chosen, table, threads, single_process(), out);
    return;
  }
  answer_pair_command(chosen, table, names, threads, single_process(), out);
}

void answer_pair_command(const question& chosen, const search_points& table, const graph_names& names, int threads,
                         const cluster& ranks, result_output& out) {
  if (table.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("more than 4,294,967,295 graphs");
  }
  const kd_index index(table);
  const share_context share{ranks, row_share(table.size(), ranks.rank(), ranks.size()), threads};
  switch (chosen.what) {
    case command::below:
      run_below(chosen, table, index, share, names, out);
      break;
    case command::nearest:
      run_nearest(chosen, table, index, share, names, out);
      break;
    case command::neighbours:
      run_neighbours(table, index, share, names, out);
      break;
    default:
      break;
  }
}

}  // namespace spectral::search
