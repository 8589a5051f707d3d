#include "split/pairs_by_meetings.h"

#include <algorithm>
#include <limits>
#include <string>

#include "commands/below.h"
#include "commands/nearest.h"
#include "parts/canonical_order.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "points/equal_spectra.h"
#include "points/kd_index.h"
#include "points/spectra_table.h"
#include "points/work_ranges.h"
#include "split/label_bytes.h"
#include "split/meeting_graphs.h"
#include "split/pair_report.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

namespace {

// nearest's pairs of every meeting on this rank found by `find` over the
// meeting's table (of those, one graph from each part, or all for a part
// met alone): counted, and those above the floor appended to sent and,
// at exact distance within `sure`, counted apart.
struct found_pairs {
  spectral::layout::bytes sent;
  std::uint64_t count = 0;
  std::uint64_t sure = 0;
  std::uint64_t in_sent = 0;  // the pairs sent holds
};

// Cuts sent down to its `most` first pairs in the order of pairs: the
// others cannot be among the first `most` of all.
void keep_first_sent(found_pairs& found, std::uint64_t most, bool from_geng) {
  std::vector<labelled_pair> pairs = read_sent_pairs(found.sent);
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(most, pairs.size()));
  std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(kept), pairs.end(),
                    pair_order{from_geng});
  spectral::layout::bytes first;
  for (std::size_t k = 0; k < kept; ++k) append_sent_pair(first, pairs[k]);
  found.sent.swap(first);
  found.in_sent = kept;
}

using meeting_search = std::function<std::vector<table_pair>(const search_points&, const kd_index&, const pair_filter&)>;

// A rank keeps only its first `most` pairs in the order of pairs, cutting
// them down whenever it holds twice as many (and 4096).  Those at or below
// the floor are counted (all pairs met ends the search) but never kept.
found_pairs pairs_over_meetings(const run_request& chosen, const std::vector<int>& mine,
                                const std::function<byte_buffer(int)>& load, const cluster& ranks,
                                long double sure_within, long double floor, const meeting_search& find,
                                std::uint64_t most) {
  const bool from_geng = chosen.geng_order > 0;
  found_pairs found;
  meet_parts(mine, load, false, ranks, "nearest pairs",
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const meeting_graphs met = graphs_of(own, other, from_geng);
               const kd_index index(met.table);
               std::vector<table_pair> pairs = find(met.table, index, across_parts(met, other));
               found.count += pairs.size();
               pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                          [floor](const table_pair& p) { return p.distance <= floor; }),
                           pairs.end());
               for (const table_pair& p : pairs) found.sure += p.distance <= sure_within;
               add_split_pairs(chosen, met.graphs, pairs, found.sent);
               found.in_sent += pairs.size();
               if (found.in_sent > most && found.in_sent - most > std::max<std::uint64_t>(most, 4096)) {
                 keep_first_sent(found, most, from_geng);
               }
             },
             chosen.progress);
  if (found.in_sent > most) keep_first_sent(found, most, from_geng);
  return found;
}

// The graphs of this rank's parts: every pair of parts met once, the pairs
// of a round held until the next round replaces them.
class meeting_candidates : public nearest_candidates {
 public:
  meeting_candidates(const run_request& chosen, const std::vector<int>& mine,
                     const std::function<byte_buffer(int)>& load, std::uint64_t wanted, const cluster& ranks)
      : chosen_(chosen), mine_(mine), load_(load), wanted_(wanted), ranks_(ranks), floor_(floor_of(chosen)) {}

  counts find(double radius, long double sure) override {
    held = pairs_over_meetings(chosen_, mine_, load_, ranks_, sure, floor_,
                               [&](const search_points& table, const kd_index& index, const pair_filter& across) {
                                 return pairs_within(table, index, radius, [](long double) { return true; },
                                                     whole_work, chosen_.threads, nullptr, across);
                               }, wanted_);
    const std::vector<std::uint64_t> totals = sum_over_ranks(ranks_, {held.sure, held.count});
    return {totals[0], totals[1]};
  }

  double nearest_distance(std::uint64_t count) override;

  found_pairs held;

 private:
  const run_request& chosen_;
  const std::vector<int>& mine_;
  const std::function<byte_buffer(int)>& load_;
  std::uint64_t wanted_;  // nearest K's pairs, with fewer in all
  const cluster& ranks_;
  long double floor_;     // --min's, or no_floor
};

std::size_t graphs_in(const byte_buffer& part) {
  std::size_t count = 0;
  records::reader read(part, "a part");
  for (records::record r; read.next(r);) ++count;
  return count;
}

// The double distance from each graph of a meeting's table to its nearest
// graph of another spectrum: its group's nearest other group (the pairs
// within a group, at 0, are not wanted above a floor of 0 or more).
std::vector<double> nearest_other_spectrum(const spectra_table& table, int threads) {
  const equal_spectra groups(table, threads);
  const kd_index index(groups);
  std::vector<double> nearest(table.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const double d = index.nearest_other(g);
    for (std::size_t m = 0; m < groups.group_size(g); ++m) nearest[groups.members(g)[m]] = d;
  }
  return nearest;
}

// Every graph's nearest double distance is the least over the meetings of
// its part with every part (each way), each meeting's tree over both; with
// a floor of 0 or more, its nearest of another spectrum, and only those
// above the floor count (as one table's search counts them,
// commands/nearest.cpp).
double meeting_candidates::nearest_distance(std::uint64_t count) {
  const bool floored = !(0 > floor_);
  std::vector<std::vector<double>> nearest;
  for (const int k : mine_) nearest.emplace_back(graphs_in(load_(k)), std::numeric_limits<double>::infinity());
  meet_parts(mine_, load_, true, ranks_, "nearest neighbours",
             [&](std::size_t a, const byte_buffer& own, const byte_buffer* other, std::size_t b) {
               // In input order here (no canonical sort needed for distances).
               std::vector<records::record> graphs;
               for (const byte_buffer* part : {&own, other}) {
                 if (part == nullptr) continue;
                 records::reader read(*part, "a part");
                 for (records::record r; read.next(r);) graphs.push_back(r);
               }
               graph_names unused(false);
               const spectra_table table = table_of(graphs, false, unused);
               const std::size_t own_count = nearest[a].size();
               const std::size_t answered = b != no_part ? table.size() : own_count;
               const auto best_of = [&](std::size_t g) -> double& {
                 return g < own_count ? nearest[a][g] : nearest[b][g - own_count];
               };
               if (floored) {
                 const std::vector<double> found = nearest_other_spectrum(table, chosen_.threads);
                 for (std::size_t g = 0; g < answered; ++g) best_of(g) = std::min(best_of(g), found[g]);
                 return;
               }
               const kd_index index(table);
               for_each_range(chosen_.threads, answered, 1024, [&](std::size_t first, std::size_t last, int) {
                 for (std::size_t g = first; g < last; ++g) best_of(g) = std::min(best_of(g), index.nearest_other(g));
               });
             });
  std::vector<double> all;
  for (const std::vector<double>& part : nearest) all.insert(all.end(), part.begin(), part.end());
  if (floored) {
    const long double floor = floor_;
    all.erase(std::remove_if(all.begin(), all.end(), [floor](double d) { return !(d > floor); }), all.end());
  }
  return least_over_ranks(std::move(all), count, ranks_);
}

// below D, meeting by meeting: counted over each meeting's groups of
// equal spectra, holding no pair, or listed through runs on the spill
// disk (pair_report.h).
void below_by_meetings(const run_request& chosen, const std::vector<int>& mine,
                       const std::function<byte_buffer(int)>& load, const cluster& ranks,
                       const listing_spill& spill, pair_sink& sink) {
  const long double bound = below_bound(chosen.distance);
  const long double floor = floor_of(chosen);
  const bool from_geng = chosen.geng_order > 0;
  if (chosen.count_only) {
    std::uint64_t count = 0;
    meet_parts(mine, load, false, ranks, "pairs below",
               [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
                 const meeting_graphs met = graphs_of(own, other, from_geng);
                 count += count_below(met.table, bound, chosen.threads, across_parts(met, other), nullptr, floor);
               },
               chosen.progress);
    write_split_pairs(chosen, count, {}, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
    return;
  }
  pair_runs runs = runs_for(chosen, spill);
  meet_parts(mine, load, false, ranks, "pairs below",
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const meeting_graphs met = graphs_of(own, other, from_geng);
               const kd_index index(met.table);
               for_pairs_below(met.table, index, bound, floor, chosen.threads, whole_work, across_parts(met, other),
                               nullptr, [&](const table_pair& p, int worker) {
                                 runs.add(worker, {p.distance, label_of(met.graphs[p.first]),
                                                   label_of(met.graphs[p.second])});
                               });
             },
             chosen.progress);
  write_pair_runs(chosen, runs, spill, ranks, sink);
}

}  // namespace

void split_pairs_by_blocks(const run_request& chosen, const std::vector<int>& mine,
                           const std::function<byte_buffer(int)>& load, const cluster& ranks,
                           const listing_spill& spill, pair_sink& sink) {
  if (chosen.what == command::below) {
    below_by_meetings(chosen, mine, load, ranks, spill, sink);
    return;
  }
  std::uint64_t graphs = 0;
  for (const int k : mine) graphs += graphs_in(load(k));
  const std::uint64_t n = sum_over_ranks(ranks, {graphs})[0];
  const std::uint64_t every_pair = n < 2 ? 0 : n * (n - 1) / 2;
  meeting_candidates candidates(chosen, mine, load, std::min(static_cast<std::uint64_t>(chosen.k), every_pair), ranks);
  // With a floor above 0 the first round starts at the estimate (as one
  // table's search does): no pair nearer is wanted.
  const long double floor = floor_of(chosen);
  const std::uint64_t wanted = search_nearest(static_cast<std::uint64_t>(chosen.k), n, double_distance_slack,
                                              candidates, floor > 0 ? static_cast<double>(floor) : 0);
  if (wanted == 0) return;
  write_split_pairs(chosen, candidates.held.count, candidates.held.sent, wanted, ranks, sink);
}

}  // namespace spectral::search
