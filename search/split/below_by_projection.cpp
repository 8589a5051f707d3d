#include "split/below_by_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/graph.h"
#include "commands/below.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "points/spectra_table.h"
#include "split/pair_report.h"

namespace spectral::search {

namespace {

// Values each rank samples for the cuts: enough that the slices' counts
// come within a fraction of a percent of each other.
constexpr std::size_t samples_per_rank = 1024;

// Reaches beyond this take in every graph anyway (|projection| < 2^53).
constexpr std::int64_t widest_reach = std::int64_t{1} << 60;

// Coordinate c of a graph's spectrum padded with zeros, as the distance
// counts the eigenvalues a smaller graph lacks.
std::int64_t coordinate(const records::record& r, int c) {
  return c < records::spectrum_order(r) ? records::spectrum_tick(r, c) : 0;
}

// The coordinate whose values over every rank's graphs span the widest
// range (the lowest of equals), so that equal counts make narrow slices;
// low and high are this rank's ranges, coordinate by coordinate.
int widest_coordinate(std::vector<std::int64_t> low, std::vector<std::int64_t> high, const cluster& ranks) {
  const spectral::layout::bytes mine = range_summary(low, high);
  // Other ranks may have graphs of larger orders.
  low.resize(max_order, std::numeric_limits<std::int64_t>::max());
  high.resize(max_order, std::numeric_limits<std::int64_t>::min());
  if (ranks.size() > 1) {
    for (const byte_buffer& theirs : ranks.all_gather(mine)) add_ranges(theirs, low, high);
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

namespace {

// The slices of coordinate c over every rank's graphs, and whether the
// busiest rank, receiving its slice widened by reach, would hold at most
// `most` bytes of spectra; decided before anything is sent.  Collective.
bool cut_within(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load, int c, std::int64_t reach,
                std::uint64_t most, const cluster& ranks, projection_slices& slices) {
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
  slices = slices_of(values, static_cast<std::size_t>(ranks.size()), ranks);
  std::vector<std::uint64_t> bytes(static_cast<std::size_t>(ranks.size()), 0);
  for (std::size_t at = 0; at < values.size(); ++at) {
    const auto [first, last] = slices.reached(values[at], reach);
    for (std::size_t r = first; r <= last; ++r) bytes[r] += sizes[at];
  }
  bytes = sum_over_ranks(ranks, bytes);
  return *std::max_element(bytes.begin(), bytes.end()) <= most;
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

spectral::layout::bytes range_summary(const std::vector<std::int64_t>& low, const std::vector<std::int64_t>& high) {
  spectral::layout::bytes summary;
  for (std::size_t c = 0; c < low.size(); ++c) {
    spectral::layout::append_uint64(summary, static_cast<std::uint64_t>(low[c]));
    spectral::layout::append_uint64(summary, static_cast<std::uint64_t>(high[c]));
  }
  return summary;
}

void add_ranges(const spectral::layout::bytes& summary, std::vector<std::int64_t>& low, std::vector<std::int64_t>& high) {
  using namespace range_bytes;
  for (std::size_t c = 0; coordinate_size * (c + 1) <= summary.size() && c < low.size(); ++c) {
    const unsigned char* at = summary.data() + coordinate_size * c;
    low[c] = std::min(low[c], static_cast<std::int64_t>(spectral::layout::get_uint64(at + low_offset)));
    high[c] = std::max(high[c], static_cast<std::int64_t>(spectral::layout::get_uint64(at + high_offset)));
  }
}

spectral::layout::bytes projection_sample(const std::vector<std::int64_t>& sorted) {
  const std::size_t n = sorted.size();
  const std::size_t taken = std::min(n, samples_per_rank);
  spectral::layout::bytes sample;
  spectral::layout::append_uint64(sample, n);
  for (std::size_t j = 0; j < taken; ++j) {
    spectral::layout::append_uint64(sample, static_cast<std::uint64_t>(sorted[(2 * j + 1) * n / (2 * taken)]));
  }
  return sample;
}

projection_slices slices_of(std::vector<std::int64_t> values, std::size_t slices, const cluster& ranks) {
  std::sort(values.begin(), values.end());
  const spectral::layout::bytes mine = projection_sample(values);
  // Each sample stands for n / taken of its rank's values.
  std::vector<std::pair<std::int64_t, long double>> samples;
  long double total = 0;
  for (const byte_buffer& theirs : ranks.size() > 1 ? ranks.all_gather(mine) : std::vector<byte_buffer>{mine}) {
    using namespace sample_bytes;
    const std::uint64_t count = spectral::layout::get_uint64(theirs.data() + graphs_offset);
    const std::size_t sampled = (theirs.size() - first_sample_offset) / sample_size;
    total += static_cast<long double>(count);
    for (std::size_t j = 0; j < sampled; ++j) {
      const unsigned char* at = theirs.data() + first_sample_offset + sample_size * j;
      samples.emplace_back(static_cast<std::int64_t>(spectral::layout::get_uint64(at)),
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
                               const std::function<byte_buffer(int)>& load, const cluster& ranks,
                               const listing_spill& spill, pair_sink& sink) {
  const long double bound = below_bound(chosen.distance);
  const std::int64_t reach = reach_for(bound);
  std::vector<std::int64_t> low;
  std::vector<std::int64_t> high;
  coordinate_ranges(mine, load, low, high);
  const int c = widest_coordinate(low, high, ranks);
  projection_slices slices;
  if (!cut_within(mine, load, c, reach, chosen.memory_bytes / 2, ranks, slices)) return false;
  std::vector<byte_buffer> received;
  send_part_by_part(mine, load, ranks, [&](const records::record& g, std::vector<byte_buffer>& outgoing) {
    const auto [first, last] = slices.reached(coordinate(g, c), reach);
    for (std::size_t r = first; r <= last; ++r) outgoing[r].insert(outgoing[r].end(), g.bytes, g.bytes + g.size);
  }, received);
  // The rank of a pair's first graph's slice alone keeps it.
  const std::size_t rank = static_cast<std::size_t>(ranks.rank());
  report_pairs_below(chosen, std::move(received),
                     [&](const records::record& g) { return slices.owner(coordinate(g, c)) == rank; }, ranks,
                     spill, sink);
  return true;
}

}  // namespace spectral::search
