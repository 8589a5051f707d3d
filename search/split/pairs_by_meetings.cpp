#include "split/pairs_by_meetings.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "points/kd_index.h"
#include "commands/pair_commands.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "points/spectra_table.h"
#include "parts/canonical_order.h"
#include "split/pair_report.h"
#include "split/pairs_on_every_rank.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// The graphs of a meeting in canonical order, and which of them came from
// the own part; they point into the parts' bytes.
struct meeting_graphs {
  std::vector<records::record> graphs;
  std::vector<bool> own;
  spectra_table table{1};
};

meeting_graphs graphs_of(const byte_buffer& own, const byte_buffer* other, bool from_geng) {
  std::vector<std::pair<records::record, bool>> both;
  records::reader mine(own, "a part");
  for (records::record r; mine.next(r);) both.emplace_back(r, true);
  if (other != nullptr) {
    records::reader theirs(*other, "a part");
    for (records::record r; theirs.next(r);) both.emplace_back(r, false);
  }
  const canonical_order order{from_geng};
  std::stable_sort(both.begin(), both.end(), [&](const auto& a, const auto& b) { return order(a.first, b.first); });
  meeting_graphs met;
  for (const auto& [r, is_own] : both) {
    met.graphs.push_back(r);
    met.own.push_back(is_own);
  }
  graph_names unused(false);
  met.table = table_of(met.graphs, from_geng, unused);
  return met;
}

// The pairs within `radius` in double whose exact distance passes keep,
// one graph from each part (all, for a part met alone), of every meeting
// on this rank: appended to sent, counted, and those surely within `sure`
// counted apart.
struct found_pairs {
  byte_buffer sent;
  std::uint64_t count = 0;
  std::uint64_t sure = 0;
};

template <typename keep_type>
found_pairs pairs_over_meetings(const run_request& chosen, const std::vector<int>& mine,
                                const std::function<byte_buffer(int)>& load, const cluster& ranks, double radius,
                                long double sure_within, const keep_type& keep, const char* label) {
  const bool from_geng = chosen.geng_order > 0;
  found_pairs found;
  meet_parts(mine, load, false, ranks, label,
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const meeting_graphs met = graphs_of(own, other, from_geng);
               std::vector<std::vector<table_pair>> parts(static_cast<std::size_t>(chosen.threads));
               const kd_index index(met.table);
               index.pairs_within(radius + met.table.slack(), chosen.threads, 0, 1,
                                  [&](std::uint32_t i, std::uint32_t j, int worker) {
                                    if (other != nullptr && met.own[i] == met.own[j]) return;
                                    const long double d = met.table.distance(i, j);
                                    if (keep(d)) parts[static_cast<std::size_t>(worker)].push_back({i, j, d});
                                  });
               std::vector<table_pair> pairs;
               for (const std::vector<table_pair>& part : parts) pairs.insert(pairs.end(), part.begin(), part.end());
               for (const table_pair& p : pairs) found.sure += p.distance <= sure_within;
               found.count += pairs.size();
               add_split_pairs(chosen, met.graphs, pairs, found.sent);
             });
  return found;
}

// The 2K-th least double distance of a graph to its nearest other graph
// over every rank's graphs (the largest of them all, if fewer): the same on
// every rank.
double nearest_guess(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                     std::uint64_t wanted, const cluster& ranks) {
  std::vector<std::vector<double>> nearest;
  for (const int k : mine) {
    std::size_t count = 0;
    const byte_buffer part = load(k);
    records::reader read(part, "a part");
    for (records::record r; read.next(r);) ++count;
    nearest.emplace_back(count, std::numeric_limits<double>::infinity());
  }
  meet_parts(mine, load, true, ranks, "nearest neighbours",
             [&](std::size_t a, const byte_buffer& own, const byte_buffer* other, std::size_t b) {
               // In input order here (no canonical sort needed for distances).
               spectra_table table(1);
               std::vector<std::size_t> owner;  // 0: part a, 1: part b
               {
                 std::vector<records::record> graphs;
                 records::reader first(own, "a part");
                 for (records::record r; first.next(r);) {
                   graphs.push_back(r);
                   owner.push_back(0);
                 }
                 if (other != nullptr) {
                   records::reader second(*other, "a part");
                   for (records::record r; second.next(r);) {
                     graphs.push_back(r);
                     owner.push_back(1);
                   }
                 }
                 graph_names unused(false);
                 table = table_of(graphs, false, unused);
               }
               const kd_index index(table);
               const std::size_t own_count = nearest[a].size();
               const std::size_t answered = b != no_part ? table.size() : own_count;
               for_each_range(chosen.threads, answered, 1024, [&](std::size_t first, std::size_t last, int) {
                 for (std::size_t g = first; g < last; ++g) {
                   double& best = g < own_count ? nearest[a][g] : nearest[b][g - own_count];
                   best = std::min(best, index.nearest_other(g));
                 }
               });
             });
  // Each rank's 2K least, then the 2K-th least of them all on every rank.
  std::vector<double> least;
  for (const std::vector<double>& part : nearest) least.insert(least.end(), part.begin(), part.end());
  const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(2 * wanted, least.size()));
  std::partial_sort(least.begin(), least.begin() + static_cast<std::ptrdiff_t>(keep), least.end());
  least.resize(keep);
  byte_buffer bytes(least.size() * sizeof(double));
  if (!least.empty()) std::memcpy(bytes.data(), least.data(), bytes.size());
  std::vector<double> all;
  for (const byte_buffer& theirs : ranks.all_gather(bytes)) {
    const std::size_t at = all.size();
    all.resize(at + theirs.size() / sizeof(double));
    if (!theirs.empty()) std::memcpy(all.data() + at, theirs.data(), theirs.size());
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) return 0;
  return 2 * wanted <= all.size() ? all[2 * wanted - 1] : all.back();
}

}  // namespace

void split_pairs_by_blocks(const run_request& chosen, const std::vector<int>& mine,
                           const std::function<byte_buffer(int)>& load, const cluster& ranks, result_output& out) {
  if (chosen.what == command::below) {
    const long double bound = below_bound(chosen.distance);
    const found_pairs found = pairs_over_meetings(chosen, mine, load, ranks, static_cast<double>(bound), 0,
                                                  [bound](long double d) { return d < bound; }, "pairs below");
    write_split_pairs(chosen, found.count, found.sent, std::numeric_limits<std::uint64_t>::max(), ranks, out);
    return;
  }
  // nearest K, as run_nearest: see there for why the radii are enough.
  std::uint64_t graphs = 0;
  for (const int k : mine) {
    const byte_buffer part = load(k);
    records::reader read(part, "a part");
    for (records::record r; read.next(r);) ++graphs;
  }
  const std::uint64_t n = sum_over_ranks(ranks, {graphs})[0];
  const std::uint64_t all_pairs = n < 2 ? 0 : n * (n - 1) / 2;
  const std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(chosen.k), all_pairs);
  if (wanted == 0) return;
  const double slack = double_distance_slack;
  double r = 0;
  bool estimated = false;
  for (;;) {
    const found_pairs found =
        pairs_over_meetings(chosen, mine, load, ranks, r + slack, static_cast<long double>(r) + slack,
                            [](long double) { return true; }, "nearest pairs");
    const std::vector<std::uint64_t> totals = sum_over_ranks(ranks, {found.sure, found.count});
    if (totals[0] >= wanted || totals[1] == all_pairs) {
      write_split_pairs(chosen, found.count, found.sent, wanted, ranks, out);
      return;
    }
    if (!estimated) {
      const double guess = nearest_guess(chosen, mine, load, wanted, ranks);
      estimated = true;
      if (guess > r) {
        r = guess;
        continue;
      }
    }
    r = r > 0 ? 2 * r : 1e-6;
  }
}

}  // namespace spectral::search
