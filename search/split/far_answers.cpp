/*
 * Answers the far-pair commands by turning each into a band of distances and then listing or
 * counting the pairs of graphs in it. split_far_pairs picks the band; farthest first visits every
 * table to find its own, then visits them all again for the answer. for_each_table hides whether a
 * rank works on one shared table or on meetings of parts, so the searches see only a far_table.
 * Spectra are searched as groups of equal ones, and the filter and weights turn pairs of groups
 * back into pairs of graphs.
 */
#include "split/far_answers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commands/band_pairs.h"
#include "commands/below.h"
#include "commands/farthest.h"
#include "commands/member_pairs.h"
#include "input/graph_names.h"
#include "parts/part_meetings.h"
#include "points/equal_spectra.h"
#include "split/label_bytes.h"
#include "split/meeting_graphs.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

namespace {

// A table the far pairs are searched in: its graphs in canonical order,
// grouped by equal spectra, the pairs of graphs it answers for (wanted;
// empty: all) and its share of the work.
struct far_table {
  // Graphs and groups are references to locals of whoever calls the visit, so a far_table must not
  // be kept after the visit returns.
  const std::vector<records::record>& graphs;
  const equal_spectra& groups;
  pair_filter wanted;
  task_share share;
  // Whether this table answers for its pairs within groups (at 0).
  bool takes_groups;

  bool wants(std::uint32_t i, std::uint32_t j) const { return !wanted || wanted(i, j); }
  // How many pairs of graphs a pair of groups stands for: groups of 3 and 2 graphs give 6 without
  // a filter, and with one only the wanted pairs count, possibly none.
  std::uint64_t weight(const table_pair& p) const {
    return wanted ? wanted_weight(groups, p.first, p.second, wanted) : member_weight(groups, p);
  }
  // The pairs within its groups it answers for.
  std::uint64_t weight_within_groups() const {
    // Where several ranks hold the same table, only one may report these pairs, or the sum over
    // ranks would repeat them.
    if (!takes_groups) return 0;
    if (!wanted) return groups.pairs_within_groups();
    std::uint64_t weight = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // A group of one graph has no pair within it.
      if (groups.group_size(g) > 1) weight += wanted_weight(groups, g, g, wanted);
    }
    return weight;
  }
};

using table_visit = std::function<void(const far_table&)>;

// The one table of every part's spectra, on every rank.  Collective.
void visit_whole_table(const run_request& chosen, const std::vector<int>& mine,
                       const std::function<byte_buffer(int)>& load, const cluster& ranks, const table_visit& visit) {
  std::vector<byte_buffer> parts;
  for (const int k : mine) parts.push_back(load(k));
  const std::vector<byte_buffer> all = every_ranks_parts(std::move(parts), ranks);
  const bool from_geng = chosen.geng_order > 0;
  const std::vector<records::record> graphs = records_in_canonical_order(all, "the spectra", from_geng);
  graph_names unused(false);
  const spectra_table table = table_of(graphs, from_geng, unused);
  check_table_size(table);
  const equal_spectra groups(table, chosen.threads);
  // No filter is needed since the table holds every graph; the ranks divide the search by share,
  // and rank 0 alone takes the pairs at 0.
  visit({graphs, groups, {}, {ranks.rank(), ranks.size()}, ranks.is_root()});
}

// Every table of this rank: the whole one, or its meetings.  Collective.
void for_each_table(const run_request& chosen, const std::vector<int>& mine,
                    const std::function<byte_buffer(int)>& load, bool whole, const cluster& ranks,
                    const table_visit& visit) {
  if (whole) {
    visit_whole_table(chosen, mine, load, ranks, visit);
    return;
  }
  meet_parts(mine, load, false, ranks, "far pairs",
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const meeting_graphs met = graphs_of(own, other, chosen.geng_order > 0);
               const equal_spectra groups(met.table, chosen.threads);
               // A meeting happens on one rank, so its work is not divided. With parts 0, 1 and 2,
               // part 0 is in the tables of two meetings with others, and the filter keeps pairs
               // within part 0 out of both.
               visit({met.graphs, groups, across_parts(met, other), whole_work, true});
             },
             chosen.progress);
}

// Every pair of graphs of the band the tables answer for, into runs on the
// spill disk, then to the sink in the order of pairs.  Collective.
void list_band(const run_request& chosen, const distance_band& band, const std::vector<int>& mine,
               const std::function<byte_buffer(int)>& load, bool whole, const cluster& ranks,
               const listing_spill& spill, pair_sink& sink) {
  // One set of runs collects the pairs of all the tables, so the sort order holds across meetings.
  pair_runs runs = runs_for(chosen, spill);
  for_each_table(chosen, mine, load, whole, ranks, [&](const far_table& t) {
    const auto add = [&](std::uint32_t i, std::uint32_t j, long double d, int worker) {
      // The filter is asked for each pair of graphs, because one group can hold graphs of both
      // parts and so be wanted only in part.
      if (t.wants(i, j)) runs.add(worker, {d, label_of(t.graphs[i]), label_of(t.graphs[j])});
    };
    for_band_pairs(t.groups, band, chosen.threads, t.share, [&](const table_pair& p, int worker) {
      for_member_pairs(t.groups, p.first, p.second,
                       [&](std::uint32_t i, std::uint32_t j) { add(i, j, p.distance, worker); });
    });
    // The pairs within a group are at distance exactly 0.
    if (!band.holds(0) || !t.takes_groups) return;
    // Giving the same group twice yields the pairs inside it. This loop comes after the parallel
    // search, so it adds everything as worker 0.
    for (std::size_t g = 0; g < t.groups.size(); ++g) {
      for_member_pairs(t.groups, g, g, [&](std::uint32_t i, std::uint32_t j) { add(i, j, 0.0L, 0); });
    }
  });
  // Called once after all the tables, and by every rank, even one that found no pair.
  write_pair_runs(chosen, runs, spill, ranks, sink);
}

// How many pairs of graphs of the band the tables answer for, on rank 0.
// Collective.
void count_band(const run_request& chosen, const distance_band& band, const std::vector<int>& mine,
                const std::function<byte_buffer(int)>& load, bool whole, const cluster& ranks, pair_sink& sink) {
  std::uint64_t count = 0;
  for_each_table(chosen, mine, load, whole, ranks, [&](const far_table& t) {
    // Each worker adds to its own slot, so the threads share no counter; the slots are summed once
    // the search is over.
    std::vector<std::uint64_t> found(static_cast<std::size_t>(chosen.threads), 0);
    for_band_pairs(t.groups, band, chosen.threads, t.share, [&](const table_pair& p, int worker) {
      found[static_cast<std::size_t>(worker)] += t.weight(p);
    });
    for (const std::uint64_t n : found) count += n;
    // The band search yields pairs of different groups only, so the pairs at 0 are added here.
    if (band.holds(0)) count += t.weight_within_groups();
  });
  write_split_pairs(chosen, count, {}, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
}

// farthest's first round: the band of the answer, the same on every rank.
// Collective.
distance_band farthest_band(const run_request& chosen, const std::vector<int>& mine,
                            const std::function<byte_buffer(int)>& load, bool whole, const cluster& ranks) {
  const auto k = static_cast<std::uint64_t>(chosen.k);
  const long double floor = floor_of(chosen);
  std::vector<kept_distance> kept;
  for_each_table(chosen, mine, load, whole, ranks, [&](const far_table& t) {
    // K counts pairs of graphs, not pairs of groups, so the search is given the filtered weight;
    // otherwise pairs the filter rejects would use up places among the K.
    const farthest_groups answer = farthest_of(t.groups, k, floor, chosen.threads, chosen.memory_bytes, t.share,
                                               [&t](const table_pair& p) { return t.weight(p); });
    for (const table_pair& p : answer.pairs) {
      // An entry of weight 0 stands for no pair of this table and is dropped.
      if (const std::uint64_t w = t.weight(p); w > 0) kept.emplace_back(p.distance, w);
    }
    if (answer.with_groups) {
      if (const std::uint64_t w = t.weight_within_groups(); w > 0) kept.emplace_back(0.0L, w);
    }
    // Cutting after each table keeps the list short over many meetings. Nothing needed is lost: a
    // distance cut here already has K pairs beyond it on this rank.
    keep_farthest(kept, k);
  });
  std::vector<kept_distance> all;
  for (const byte_buffer& theirs : ranks.all_gather(kept_distances_bytes(kept))) {
    const std::vector<kept_distance> more = read_kept_distances(theirs);
    all.insert(all.end(), more.begin(), more.end());
  }
  // Every rank cuts the same gathered list, so all reach the same band without another exchange.
  keep_farthest(all, k);
  std::uint64_t pairs = 0;
  for (const kept_distance& d : all) pairs += d.second;
  // This band stands when fewer than K pairs lie above the floor: everything above it is then the
  // answer.
  distance_band band{floor, no_ceiling()};
  // At least K pairs: those at d >= the K-th, the last kept.
  if (pairs >= k) {
    // The band excludes its floor, so the floor goes one representable step below the K-th
    // distance to let its ties in. With K = 3 and kept entries of 2 pairs at 5 and 3 at 4, it
    // lands just under 4 and the answer has five pairs. The maximum keeps it from dropping below
    // the request's own floor.
    band.floor = std::max(floor, std::nextafter(all.back().first, -std::numeric_limits<long double>::infinity()));
  }
  return band;
}

}  // namespace

// No count is written ahead of the entries; the reader gets it from the length.
spectral::layout::bytes kept_distances_bytes(const std::vector<kept_distance>& kept) {
  spectral::layout::bytes out;
  for (const kept_distance& d : kept) {
    spectral::layout::append_extended(out, d.first);
    spectral::layout::append_uint64(out, d.second);
  }
  return out;
}

std::vector<kept_distance> read_kept_distances(const spectral::layout::bytes& in) {
  using namespace kept_distance_bytes;
  // An empty message passes and gives an empty list, as from a rank that kept nothing.
  if (in.size() % size != 0) throw spectral::error::failure("a list of distances cut short between ranks");
  std::vector<kept_distance> kept;
  for (std::size_t at = 0; at < in.size(); at += size) {
    kept.emplace_back(spectral::layout::get_extended(in.data() + at + distance_offset),
                      spectral::layout::get_uint64(in.data() + at + pairs_offset));
  }
  return kept;
}

// Expects K of at least 1. With K = 3 and entries (5, 2), (4, 2), (4, 1), (3, 9), the first loop
// stops after two entries with 4 pairs, the second takes the tied (4, 1), and (3, 9) is cut.
void keep_farthest(std::vector<kept_distance>& kept, std::uint64_t k) {
  std::sort(kept.begin(), kept.end(), [](const kept_distance& a, const kept_distance& b) { return a.first > b.first; });
  std::uint64_t taken = 0;
  std::size_t at = 0;
  while (at < kept.size() && taken < k) taken += kept[at++].second;
  // Past this line at least one entry was taken, so the look back at the previous entry below
  // stays in the list.
  if (taken < k) return;
  while (at < kept.size() && kept[at].first == kept[at - 1].first) ++at;
  kept.resize(at);
}

void split_far_pairs(const run_request& chosen, const std::vector<int>& mine,
                     const std::function<byte_buffer(int)>& load, bool whole, const cluster& ranks,
                     const listing_spill& spill, pair_sink& sink) {
  const long double floor = floor_of(chosen);
  distance_band band;
  if (chosen.what == command::farthest) {
    // Loads the parts once for the band, and the listing or counting below loads them again, so
    // load must be able to give a part more than once.
    band = farthest_band(chosen, mine, load, whole, ranks);
  } else if (chosen.what == command::above) {
    band = above_band(chosen.distance, floor);
  } else {
    band = between_band(chosen.distance, chosen.upper, floor);
  }
  if (chosen.count_only) {
    count_band(chosen, band, mine, load, whole, ranks, sink);
  } else {
    list_band(chosen, band, mine, load, whole, ranks, spill, sink);
  }
}

}  // namespace spectral::search
