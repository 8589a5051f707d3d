/*
 * Finds the pairs below a distance by sending whole edge classes to ranks, so that both graphs of
 * a pair meet on one rank. The parts are read once to measure the classes, the summaries are
 * gathered from every rank, and each rank works out the same owners from them. Two checks may then
 * decline the split. Only after both pass are the parts read again and their records sent, and
 * each rank reports the pairs among what it received.
 */
#include "split/below_by_edges.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "arithmetic/exact_spectrum.h"
#include "commands/below.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "split/pair_report.h"

namespace spectral::search {

namespace {

std::int64_t tick_sum(const records::record& r) {
  std::int64_t sum = 0;
  for (int p = 0; p < records::spectrum_order(r); ++p) sum += records::spectrum_tick(r, p);
  return sum;
}

// A sum is near twice the edge count in units, so 14 units and a few stray ticks give 7; the
// rounding absorbs the ticks.
std::int64_t edge_count(std::int64_t ticks) {
  return static_cast<std::int64_t>(std::llround(static_cast<long double>(ticks) / (2.0L * ticks_per_unit)));
}

// This rank's classes, from its parts; bytes: what the parts take.
std::map<std::int64_t, edge_class> own_classes(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                                               std::uint64_t& bytes) {
  std::map<std::int64_t, edge_class> own;
  bytes = 0;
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
  return own;
}

// Whether the busiest rank's share, at the mean bytes of a record over all
// ranks, fits in half of --memory.  Collective.
bool busiest_fits(const run_request& chosen, const std::vector<std::uint64_t>& loads, std::uint64_t bytes,
                  const std::map<std::int64_t, edge_class>& own, const cluster& ranks) {
  std::uint64_t own_graphs = 0;
  for (const auto& [m, c] : own) own_graphs += c.graphs;
  const std::vector<std::uint64_t> totals = sum_over_ranks(ranks, {bytes, own_graphs});
  // With no graphs on any rank there is nothing to send, and the mean below would divide by zero.
  if (totals[1] == 0) return true;
  // With 600 graphs for the busiest rank and 1000 graphs in 200000 bytes overall, the share is 600
  // * 200000 / 1000 = 120000 bytes.
  const long double share = static_cast<long double>(*std::max_element(loads.begin(), loads.end())) *
                            static_cast<long double>(totals[0]) / static_cast<long double>(totals[1]);
  return share <= static_cast<long double>(chosen.memory_bytes / 2);
}

}  // namespace

bool classes_apart(const std::map<std::int64_t, edge_class>& classes, long double bound) {
  const long double needed = bound * ticks_per_unit + 4;
  const edge_class* before = nullptr;
  // The map runs by rising edge count, so comparing neighbours is enough: gaps add up between
  // classes further apart. With a bound of 1, sums near 10 and 12 units for 5 and 6 edges leave
  // about 2 units and pass.
  for (const auto& [m, c] : classes) {
    if (before != nullptr && static_cast<long double>(c.low - before->high) < needed) return false;
    before = &c;
  }
  return true;
}

std::map<std::int64_t, std::size_t> class_owners(const std::map<std::int64_t, edge_class>& classes, int ranks,
                                                 std::vector<std::uint64_t>& loads) {
  std::vector<std::pair<std::uint64_t, std::int64_t>> by_size;
  for (const auto& [m, c] : classes) by_size.emplace_back(c.graphs, m);
  // Equal sizes go by edge count, so every rank gets the same order and the same owners without
  // another message.
  std::sort(by_size.begin(), by_size.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  loads.assign(static_cast<std::size_t>(ranks), 0);
  std::map<std::int64_t, std::size_t> owner;
  for (const auto& [graphs, m] : by_size) {
    // The first of equally loaded ranks is taken. Classes of 5, 4 and 3 graphs on two ranks go to
    // 0, 1 and 1, giving loads 5 and 7.
    const std::size_t r = static_cast<std::size_t>(std::min_element(loads.begin(), loads.end()) - loads.begin());
    owner[m] = r;
    loads[r] += graphs;
  }
  return owner;
}

spectral::layout::bytes edge_class_summary(const std::map<std::int64_t, edge_class>& classes) {
  spectral::layout::bytes summary;
  for (const auto& [m, c] : classes) {
    // The order must match the offsets in edge_class_bytes, by which add_edge_classes reads the
    // fields back.
    for (const std::int64_t v : {m, static_cast<std::int64_t>(c.graphs), c.low, c.high}) {
      spectral::layout::append_uint64(summary, static_cast<std::uint64_t>(v));
    }
  }
  return summary;
}

void add_edge_classes(const spectral::layout::bytes& summary, std::map<std::int64_t, edge_class>& classes) {
  using namespace edge_class_bytes;
  const auto field = [&](std::size_t at) { return spectral::layout::get_uint64(summary.data() + at); };
  for (std::size_t at = 0; at + size <= summary.size(); at += size) {
    // A class not seen before starts with low at the largest value and high at the smallest, so
    // its first range replaces both.
    edge_class& c = classes[static_cast<std::int64_t>(field(at + edges_offset))];
    c.graphs += field(at + graphs_offset);
    c.low = std::min(c.low, static_cast<std::int64_t>(field(at + low_offset)));
    c.high = std::max(c.high, static_cast<std::int64_t>(field(at + high_offset)));
  }
}

bool below_by_edges(const run_request& chosen) {
  return chosen.what == command::below && trace_is_twice_edges(chosen.matrix) && chosen.distance <= 2;
}

bool split_below_by_edges(const run_request& chosen, const std::vector<int>& mine,
                          const std::function<byte_buffer(int)>& load, const cluster& ranks,
                          const listing_spill& spill, pair_sink& sink) {
  const long double bound = below_bound(chosen.distance);
  std::uint64_t bytes = 0;
  const std::map<std::int64_t, edge_class> own = own_classes(mine, load, bytes);
  std::map<std::int64_t, edge_class> classes;
  for (const byte_buffer& theirs : ranks.all_gather(edge_class_summary(own))) add_edge_classes(theirs, classes);
  // Both checks come before any record is sent and rest on figures combined from all ranks, so
  // after false the caller can start another split.
  if (!classes_apart(classes, bound)) return false;
  std::vector<std::uint64_t> loads;
  const std::map<std::int64_t, std::size_t> owner = class_owners(classes, ranks.size(), loads);
  if (!busiest_fits(chosen, loads, bytes, own, ranks)) return false;

  // Part by part to the classes' ranks.
  std::vector<byte_buffer> received;
  send_part_by_part(mine, load, ranks, [&](const records::record& r, std::vector<byte_buffer>& outgoing) {
    // The count is worked out as in the first reading, so at finds an owner as long as load
    // returns the same records again.
    byte_buffer& to = outgoing[owner.at(edge_count(tick_sum(r)))];
    to.insert(to.end(), r.bytes, r.bytes + r.size);
  }, received);

  // This rank's classes, their pairs.
  report_pairs_below(chosen, std::move(received), {}, ranks, spill, sink);
  return true;
}

}  // namespace spectral::search
