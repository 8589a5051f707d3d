#include "split/below_by_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/graph.h"
#include "commands/pair_commands.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "points/spectra_table.h"
#include "parts/canonical_order.h"
#include "split/pair_report.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

namespace {

// Values each rank samples for the cuts: enough that the slices' counts
// come within a fraction of a percent of each other.
constexpr std::size_t samples_per_rank = 1024;

// Reaches beyond this take in every graph anyway (|projection| < 2^53).
constexpr std::int64_t widest_reach = std::int64_t{1} << 60;

void put(byte_buffer& out, std::uint64_t v) {
  out.resize(out.size() + 8);
  records::put_u64(out.data() + out.size() - 8, v);
}

// Coordinate c of a graph's spectrum padded with zeros, as the distance
// counts the eigenvalues a smaller graph lacks.
std::int64_t coordinate(const records::record& r, int c) {
  return c < records::spectrum_order(r) ? records::spectrum_tick(r, c) : 0;
}

// The coordinate whose values over every rank's graphs span the widest
// range (the lowest of equals), so that equal counts make narrow slices;
// low and high are this rank's ranges, coordinate by coordinate.
int widest_coordinate(std::vector<std::int64_t> low, std::vector<std::int64_t> high, const cluster& ranks) {
  byte_buffer mine;
  for (std::size_t c = 0; c < low.size(); ++c) {
    put(mine, static_cast<std::uint64_t>(low[c]));
    put(mine, static_cast<std::uint64_t>(high[c]));
  }
  // Other ranks may have graphs of larger orders.
  low.resize(max_order, std::numeric_limits<std::int64_t>::max());
  high.resize(max_order, std::numeric_limits<std::int64_t>::min());
  if (ranks.size() > 1) {
    for (const byte_buffer& theirs : ranks.all_gather(mine)) {
      for (std::size_t c = 0; 16 * c + 16 <= theirs.size(); ++c) {
        low[c] = std::min(low[c], static_cast<std::int64_t>(records::get_u64(theirs.data() + 16 * c)));
        high[c] = std::max(high[c], static_cast<std::int64_t>(records::get_u64(theirs.data() + 16 * c + 8)));
      }
    }
  }
  int widest = 0;
  long double width = -1;
  for (std::size_t c = 0; c < low.size(); ++c) {
    if (low[c] > high[c]) continue;
    const long double w = static_cast<long double>(high[c]) - static_cast<long double>(low[c]);
    if (w > width) {
      width = w;
      widest = static_cast<int>(c);
    }
  }
  return widest;
}

// This rank's per-coordinate ranges over its parts' graphs, each padded to
// the largest order among them (as the table pads them).
void coordinate_ranges(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                       std::vector<std::int64_t>& low, std::vector<std::int64_t>& high) {
  low.assign(max_order, std::numeric_limits<std::int64_t>::max());
  high.assign(max_order, std::numeric_limits<std::int64_t>::min());
  int dimension = 1;
  std::vector<int> orders_seen(max_order + 1, 0);
  for (const int k : mine) {
    const byte_buffer part = load(k);
    records::reader read(part, "a part");
    for (records::record g; read.next(g);) {
      const int order = records::spectrum_order(g);
      dimension = std::max(dimension, order);
      orders_seen[static_cast<std::size_t>(order)] = 1;
      for (int c = 0; c < order; ++c) {
        low[static_cast<std::size_t>(c)] = std::min(low[static_cast<std::size_t>(c)], coordinate(g, c));
        high[static_cast<std::size_t>(c)] = std::max(high[static_cast<std::size_t>(c)], coordinate(g, c));
      }
    }
  }
  // A graph of order o counts 0 in every coordinate from o on.
  for (int order = 0; order < dimension; ++order) {
    if (orders_seen[static_cast<std::size_t>(order)] == 0) continue;
    for (int c = order; c < dimension; ++c) {
      low[static_cast<std::size_t>(c)] = std::min<std::int64_t>(low[static_cast<std::size_t>(c)], 0);
      high[static_cast<std::size_t>(c)] = std::max<std::int64_t>(high[static_cast<std::size_t>(c)], 0);
    }
  }
  low.resize(static_cast<std::size_t>(dimension));
  high.resize(static_cast<std::size_t>(dimension));
}

// The reach in ticks beyond which no pair below `bound` can span: the
// exact tick distance of a pair kept (d < bound in x87) is below
// (bound + double_distance_slack) 10^12, the slack (spectra_table.h)
// covering far more than the x87 sum's rounding.
std::int64_t reach_for(long double bound) {
  const long double reach = (bound + static_cast<long double>(double_distance_slack)) * ticks_per_unit;
  if (!(reach > 0)) return 0;
  if (reach >= static_cast<long double>(widest_reach)) return widest_reach;
  return static_cast<std::int64_t>(std::ceil(reach)) + 1;
}

}  // namespace

std::size_t projection_slices::owner(std::int64_t p) const {
  return static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), p) - cuts.begin());
}

std::pair<std::size_t, std::size_t> projection_slices::reached(std::int64_t p, std::int64_t reach) const {
  // Slice r widened is [cuts[r - 1] - reach, cuts[r] + reach): it holds p
  // from the first r with cuts[r] > p - reach to the last with
  // cuts[r - 1] <= p + reach.
  return {owner(p - reach), owner(p + reach)};
}

projection_slices slices_of(std::vector<std::int64_t> values, std::size_t slices, const cluster& ranks) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const std::size_t taken = std::min(n, samples_per_rank);
  byte_buffer mine;
  put(mine, n);
  for (std::size_t j = 0; j < taken; ++j) put(mine, static_cast<std::uint64_t>(values[(2 * j + 1) * n / (2 * taken)]));
  // Each sample stands for n / taken of its rank's values.
  std::vector<std::pair<std::int64_t, long double>> samples;
  long double total = 0;
  for (const byte_buffer& theirs : ranks.size() > 1 ? ranks.all_gather(mine) : std::vector<byte_buffer>{mine}) {
    const std::uint64_t count = records::get_u64(theirs.data());
    const std::size_t sampled = theirs.size() / 8 - 1;
    total += static_cast<long double>(count);
    for (std::size_t j = 0; j < sampled; ++j) {
      samples.emplace_back(static_cast<std::int64_t>(records::get_u64(theirs.data() + 8 + 8 * j)),
                           static_cast<long double>(count) / static_cast<long double>(sampled));
    }
  }
  std::sort(samples.begin(), samples.end());
  projection_slices cut;
  long double below = 0;
  std::size_t next = 0;
  for (std::size_t r = 1; r < slices; ++r) {
    const long double wanted = total * static_cast<long double>(r) / static_cast<long double>(slices);
    while (next < samples.size() && below + samples[next].second / 2 < wanted) below += samples[next++].second;
    cut.cuts.push_back(next < samples.size() ? samples[next].first : std::numeric_limits<std::int64_t>::max());
  }
  return cut;
}

bool split_below_by_projection(const run_request& chosen, const std::vector<int>& mine,
                               const std::function<byte_buffer(int)>& load, const cluster& ranks, result_output& out) {
  const long double bound = below_bound(chosen.distance);
  const std::int64_t reach = reach_for(bound);
  std::vector<std::int64_t> low;
  std::vector<std::int64_t> high;
  coordinate_ranges(mine, load, low, high);
  const int c = widest_coordinate(low, high, ranks);
  // Each graph's projection and record size, in one reading of the parts.
  std::vector<std::int64_t> values;
  std::vector<std::uint32_t> sizes;
  for (const int k : mine) {
    const byte_buffer part = load(k);
    records::reader read(part, "a part");
    for (records::record g; read.next(g);) {
      values.push_back(coordinate(g, c));
      sizes.push_back(static_cast<std::uint32_t>(g.size));
    }
  }
  const projection_slices slices = slices_of(values, static_cast<std::size_t>(ranks.size()), ranks);
  // What each rank would receive, before anything is sent.
  {
    std::vector<std::uint64_t> bytes(static_cast<std::size_t>(ranks.size()), 0);
    for (std::size_t at = 0; at < values.size(); ++at) {
      const auto [first, last] = slices.reached(values[at], reach);
      for (std::size_t r = first; r <= last; ++r) bytes[r] += sizes[at];
    }
    std::vector<std::uint32_t>().swap(sizes);
    bytes = sum_over_ranks(ranks, bytes);
    if (*std::max_element(bytes.begin(), bytes.end()) > chosen.memory_bytes / 2) return false;
  }
  std::vector<byte_buffer> received;
  send_part_by_part(mine, load, ranks, [&](const records::record& g, std::vector<byte_buffer>& outgoing) {
    const auto [first, last] = slices.reached(coordinate(g, c), reach);
    for (std::size_t r = first; r <= last; ++r) outgoing[r].insert(outgoing[r].end(), g.bytes, g.bytes + g.size);
  }, received);

  std::vector<records::record> graphs = records::all_records(received, "an exchange");
  const bool from_geng = chosen.geng_order > 0;
  std::stable_sort(graphs.begin(), graphs.end(), canonical_order{from_geng});
  graph_names unused(false);
  std::vector<table_pair> pairs = pairs_below(table_of(graphs, from_geng, unused), bound, chosen.threads);
  // The rank of a pair's first graph's slice alone keeps it.
  const std::size_t rank = static_cast<std::size_t>(ranks.rank());
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [&](const table_pair& p) { return slices.owner(coordinate(graphs[p.first], c)) != rank; }),
              pairs.end());
  report_split_pairs(chosen, graphs, pairs, ranks, out);
  return true;
}

}  // namespace spectral::search
