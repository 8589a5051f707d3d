#include "split/below_by_edges.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "arithmetic/exact_spectrum.h"
#include "commands/pair_commands.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "parts/canonical_order.h"
#include "split/pair_report.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

namespace {

std::int64_t tick_sum(const records::record& r) {
  std::int64_t sum = 0;
  for (int p = 0; p < records::spectrum_order(r); ++p) sum += records::spectrum_tick(r, p);
  return sum;
}

std::int64_t edge_count(std::int64_t ticks) {
  return static_cast<std::int64_t>(std::llround(static_cast<long double>(ticks) / (2.0L * ticks_per_unit)));
}

// An edge class as the ranks see it together: its graphs and the least and
// largest sum of ticks among them.
struct edge_class {
  std::uint64_t graphs = 0;
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
};

void put(byte_buffer& out, std::uint64_t v) {
  out.resize(out.size() + 8);
  records::put_u64(out.data() + out.size() - 8, v);
}

}  // namespace

bool below_by_edges(const run_request& chosen) {
  return chosen.what == command::below && trace_is_twice_edges(chosen.matrix) && chosen.distance <= 2;
}

bool split_below_by_edges(const run_request& chosen, const std::vector<int>& mine,
                          const std::function<byte_buffer(int)>& load, const cluster& ranks, result_output& out) {
  const long double bound = below_bound(chosen.distance);
  // The classes over all ranks: every rank's (m, graphs, low, high).
  std::map<std::int64_t, edge_class> own;
  std::uint64_t bytes = 0;
  for (const int k : mine) {
    const byte_buffer part = load(k);
    bytes += part.size();
    records::reader read(part, "a part");
    for (records::record r; read.next(r);) {
      const std::int64_t t = tick_sum(r);
      edge_class& c = own[edge_count(t)];
      ++c.graphs;
      c.low = std::min(c.low, t);
      c.high = std::max(c.high, t);
    }
  }
  byte_buffer summary;
  for (const auto& [m, c] : own) {
    for (const std::int64_t v : {m, static_cast<std::int64_t>(c.graphs), c.low, c.high}) put(summary, static_cast<std::uint64_t>(v));
  }
  std::map<std::int64_t, edge_class> classes;
  for (const byte_buffer& theirs : ranks.all_gather(summary)) {
    for (std::size_t at = 0; at + 32 <= theirs.size(); at += 32) {
      edge_class& c = classes[static_cast<std::int64_t>(records::get_u64(theirs.data() + at))];
      c.graphs += records::get_u64(theirs.data() + at + 8);
      c.low = std::min(c.low, static_cast<std::int64_t>(records::get_u64(theirs.data() + at + 16)));
      c.high = std::max(c.high, static_cast<std::int64_t>(records::get_u64(theirs.data() + at + 24)));
    }
  }
  // A pair across classes is at distance at least the gap of their tick
  // sums (|sum (x - y)| <= sum |x - y|), less a few ticks for the x87 sums.
  const long double needed = bound * ticks_per_unit + 4;
  const edge_class* before = nullptr;
  for (const auto& [m, c] : classes) {
    if (before != nullptr && static_cast<long double>(c.low - before->high) < needed) return false;
    before = &c;
  }

  // The largest class first, each to the least loaded rank.
  std::vector<std::pair<std::uint64_t, std::int64_t>> by_size;
  for (const auto& [m, c] : classes) by_size.emplace_back(c.graphs, m);
  std::sort(by_size.begin(), by_size.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::uint64_t> loads(static_cast<std::size_t>(ranks.size()), 0);
  std::map<std::int64_t, std::size_t> owner;
  for (const auto& [graphs, m] : by_size) {
    const std::size_t r = static_cast<std::size_t>(std::min_element(loads.begin(), loads.end()) - loads.begin());
    owner[m] = r;
    loads[r] += graphs;
  }
  // The busiest rank's share, at the mean bytes of a record.
  std::uint64_t own_graphs = 0;
  for (const auto& [m, c] : own) own_graphs += c.graphs;
  const std::vector<std::uint64_t> totals = sum_over_ranks(ranks, {bytes, own_graphs});
  if (totals[1] > 0) {
    const long double share = static_cast<long double>(*std::max_element(loads.begin(), loads.end())) *
                              static_cast<long double>(totals[0]) / static_cast<long double>(totals[1]);
    if (share > static_cast<long double>(chosen.memory_bytes / 2)) return false;
  }

  // Part by part to the classes' ranks.
  std::vector<byte_buffer> received;
  send_part_by_part(mine, load, ranks, [&](const records::record& r, std::vector<byte_buffer>& outgoing) {
    byte_buffer& to = outgoing[owner.at(edge_count(tick_sum(r)))];
    to.insert(to.end(), r.bytes, r.bytes + r.size);
  }, received);

  // This rank's classes, their pairs.
  std::vector<records::record> graphs = records::all_records(received, "an exchange");
  const bool from_geng = chosen.geng_order > 0;
  std::stable_sort(graphs.begin(), graphs.end(), canonical_order{from_geng});
  graph_names unused(false);
  const std::vector<table_pair> pairs = pairs_below(table_of(graphs, from_geng, unused), bound, chosen.threads);
  report_split_pairs(chosen, graphs, pairs, ranks, out);
  return true;
}

}  // namespace spectral::search
