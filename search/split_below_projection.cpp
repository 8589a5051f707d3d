#include "split_below_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exact_spectrum.h"
#include "graph.h"
#include "pair_commands.h"
#include "part_records.h"
#include "spectra_table.h"
#include "split_order.h"
#include "split_pair_report.h"
#include "split_pairs.h"

namespace spectral_search {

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
// range (the lowest of equals), so that equal counts make narrow slices.
int widest_coordinate(const std::vector<records::record>& graphs, const cluster& ranks) {
  std::vector<std::int64_t> low(max_order, std::numeric_limits<std::int64_t>::max());
  std::vector<std::int64_t> high(max_order, std::numeric_limits<std::int64_t>::min());
  int dimension = 1;
  for (const records::record& g : graphs) dimension = std::max(dimension, records::spectrum_order(g));
  for (const records::record& g : graphs) {
    for (int c = 0; c < dimension; ++c) {
      low[static_cast<std::size_t>(c)] = std::min(low[static_cast<std::size_t>(c)], coordinate(g, c));
      high[static_cast<std::size_t>(c)] = std::max(high[static_cast<std::size_t>(c)], coordinate(g, c));
    }
  }
  byte_buffer mine;
  for (int c = 0; c < dimension; ++c) {
    put(mine, static_cast<std::uint64_t>(low[static_cast<std::size_t>(c)]));
    put(mine, static_cast<std::uint64_t>(high[static_cast<std::size_t>(c)]));
  }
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

void split_below_by_projection(const options& chosen, std::vector<byte_buffer>& parts, const cluster& ranks,
                               result_output& out) {
  const long double bound = below_bound(chosen.distance);
  const std::int64_t reach = reach_for(bound);
  std::vector<byte_buffer> received;
  int c = 0;
  projection_slices slices;
  {
    const std::vector<records::record> held = records::all_records(parts, "a part");
    c = widest_coordinate(held, ranks);
    std::vector<std::int64_t> values(held.size());
    for (std::size_t k = 0; k < held.size(); ++k) values[k] = coordinate(held[k], c);
    slices = slices_of(values, static_cast<std::size_t>(ranks.size()), ranks);
    std::vector<byte_buffer> outgoing(static_cast<std::size_t>(ranks.size()));
    for (std::size_t k = 0; k < held.size(); ++k) {
      const auto [first, last] = slices.reached(values[k], reach);
      for (std::size_t r = first; r <= last; ++r) outgoing[r].insert(outgoing[r].end(), held[k].bytes, held[k].bytes + held[k].size);
    }
    std::vector<byte_buffer>().swap(parts);
    received = ranks.all_to_all(std::move(outgoing));
  }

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
}

}  // namespace spectral_search
