#include "split/pairs_by_meetings.h"

#include <algorithm>
#include <limits>

#include "commands/below.h"
#include "commands/nearest.h"
#include "parts/canonical_order.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "points/kd_index.h"
#include "points/spectra_table.h"
#include "points/work_ranges.h"
#include "split/pair_report.h"
#include "split/pairs_on_every_rank.h"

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

// The pairs of every meeting on this rank found by `find` over the
// meeting's table (of those, one graph from each part, or all for a part
// met alone): appended to sent, counted, and those at exact distance
// within `sure` counted apart.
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

// With `most`, a rank keeps only its first `most` pairs in the order of
// pairs, cutting them down whenever it holds twice as many (and 4096).
found_pairs pairs_over_meetings(const run_request& chosen, const std::vector<int>& mine,
                                const std::function<byte_buffer(int)>& load, const cluster& ranks,
                                long double sure_within, const char* label, const meeting_search& find,
                                std::uint64_t most = std::numeric_limits<std::uint64_t>::max()) {
  const bool from_geng = chosen.geng_order > 0;
  found_pairs found;
  meet_parts(mine, load, false, ranks, label,
             [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
               const meeting_graphs met = graphs_of(own, other, from_geng);
               const kd_index index(met.table);
               pair_filter across;
               if (other != nullptr) across = [&](std::uint32_t i, std::uint32_t j) { return met.own[i] != met.own[j]; };
               const std::vector<table_pair> pairs = find(met.table, index, across);
               for (const table_pair& p : pairs) found.sure += p.distance <= sure_within;
               found.count += pairs.size();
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
      : chosen_(chosen), mine_(mine), load_(load), wanted_(wanted), ranks_(ranks) {}

  counts find(double radius, long double sure) override {
    held = pairs_over_meetings(chosen_, mine_, load_, ranks_, sure, "nearest pairs",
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
};

std::size_t graphs_in(const byte_buffer& part) {
  std::size_t count = 0;
  records::reader read(part, "a part");
  for (records::record r; read.next(r);) ++count;
  return count;
}

// Every graph's nearest double distance is the least over the meetings of
// its part with every part (each way), each meeting's tree over both.
double meeting_candidates::nearest_distance(std::uint64_t count) {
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
               const kd_index index(table);
               const std::size_t own_count = nearest[a].size();
               const std::size_t answered = b != no_part ? table.size() : own_count;
               for_each_range(chosen_.threads, answered, 1024, [&](std::size_t first, std::size_t last, int) {
                 for (std::size_t g = first; g < last; ++g) {
                   double& best = g < own_count ? nearest[a][g] : nearest[b][g - own_count];
                   best = std::min(best, index.nearest_other(g));
                 }
               });
             });
  std::vector<double> all;
  for (const std::vector<double>& part : nearest) all.insert(all.end(), part.begin(), part.end());
  return least_over_ranks(std::move(all), count, ranks_);
}

}  // namespace

void split_pairs_by_blocks(const run_request& chosen, const std::vector<int>& mine,
                           const std::function<byte_buffer(int)>& load, const cluster& ranks, pair_sink& sink) {
  if (chosen.what == command::below && chosen.count_only) {
    // Counted meeting by meeting over its groups of equal spectra, holding
    // no pair.
    const long double bound = below_bound(chosen.distance);
    std::uint64_t count = 0;
    meet_parts(mine, load, false, ranks, "pairs below",
               [&](std::size_t, const byte_buffer& own, const byte_buffer* other, std::size_t) {
                 const meeting_graphs met = graphs_of(own, other, chosen.geng_order > 0);
                 pair_filter across;
                 if (other != nullptr) across = [&](std::uint32_t i, std::uint32_t j) { return met.own[i] != met.own[j]; };
                 count += count_below(met.table, bound, chosen.threads, across, nullptr);
               },
               chosen.progress);
    write_split_pairs(chosen, count, {}, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
    return;
  }
  if (chosen.what == command::below) {
    const long double bound = below_bound(chosen.distance);
    const found_pairs found = pairs_over_meetings(
        chosen, mine, load, ranks, 0, "pairs below",
        [&](const search_points& table, const kd_index& index, const pair_filter& across) {
          return pairs_below(table, index, bound, chosen.threads, whole_work, across, nullptr);
        });
    write_split_pairs(chosen, found.count, found.sent, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
    return;
  }
  std::uint64_t graphs = 0;
  for (const int k : mine) graphs += graphs_in(load(k));
  const std::uint64_t n = sum_over_ranks(ranks, {graphs})[0];
  const std::uint64_t every_pair = n < 2 ? 0 : n * (n - 1) / 2;
  meeting_candidates candidates(chosen, mine, load, std::min(static_cast<std::uint64_t>(chosen.k), every_pair), ranks);
  const std::uint64_t wanted =
      search_nearest(static_cast<std::uint64_t>(chosen.k), n, double_distance_slack, candidates);
  if (wanted == 0) return;
  write_split_pairs(chosen, candidates.held.count, candidates.held.sent, wanted, ranks, sink);
}

}  // namespace spectral::search
