#include "split/below_by_screened_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/fast_spectrum.h"
#include "commands/below.h"
#include "points/kd_index.h"
#include "points/screened_spectra.h"
#include "split/below_by_edges.h"

namespace spectral::search {

namespace {

constexpr std::size_t batch_size = 8192;

// What a rank's table takes a graph of `order` vertices at most: its
// double row, its exact row once computed (with the allocation's own
// bytes), its trace, its packed graph, its slot and its origin.
std::uint64_t table_bytes_per_graph(int order) { return 16 * static_cast<std::uint64_t>(order) + 64; }

// The first reading: every graph's edge count (the trace over 2, exact),
// in input order, and the largest order.
std::vector<std::int32_t> edge_counts(const run_request& chosen, input_pass& pass, int& largest_order) {
  std::optional<graph_input> later;
  graph_input& input = pass.reading(chosen, later);
  std::vector<std::int32_t> edges;
  largest_order = 1;
  std::vector<input_graph> batch;
  while (input.next_batch(batch, batch_size)) {
    for (const input_graph& g : batch) {
      edges.push_back(matrix_trace(g.g, chosen.matrix) / 2);
      largest_order = std::max(largest_order, g.g.order);
    }
  }
  pass.complete(chosen);
  return edges;
}

// The classes of every graph, as every rank finds them alike.
std::map<std::int64_t, edge_class> classes_of(const std::vector<std::int32_t>& edges) {
  std::map<std::int64_t, edge_class> classes;
  for (const std::int32_t m : edges) ++classes[m].graphs;
  return classes;
}

// The ticks at or below (above, with up) a long double value.
std::int64_t ticks_at(long double value, bool up) {
  const long double t = value * static_cast<long double>(ticks_per_unit);
  return static_cast<std::int64_t>(up ? std::ceil(t) : std::floor(t));
}

// This rank's classes with the least and largest tick sum that its
// graphs' exact spectra can have: within a graph's row, each exact
// eigenvalue lies within the row's own part of the slack (half of it:
// slack() bounds two rows and their sum's rounding), and a tick more each
// way covers the long double sums and the ticks' own rounding.
std::map<std::int64_t, edge_class> own_sum_ranges(const screened_spectra& table,
                                                  const std::vector<std::int32_t>& edges) {
  std::map<std::int64_t, edge_class> own;
  const long double margin = static_cast<long double>(table.slack()) / 2;
  std::vector<double> row(static_cast<std::size_t>(table.dimension()));
  for (std::size_t g = 0; g < table.size(); ++g) {
    table.row(g, row.data());
    long double sum = 0;
    for (const double x : row) sum += x;
    edge_class& c = own[edges[g]];
    ++c.graphs;
    c.low = std::min(c.low, ticks_at(sum - margin, false) - 1);
    c.high = std::max(c.high, ticks_at(sum + margin, true) + 1);
  }
  return own;
}

// Whether every rank's rows separate the classes.  Collective.
bool rows_apart(const screened_spectra& table, const std::vector<std::int32_t>& edges, long double bound,
                const cluster& ranks) {
  std::map<std::int64_t, edge_class> classes;
  for (const byte_buffer& theirs : ranks.all_gather(edge_class_summary(own_sum_ranges(table, edges)))) {
    add_edge_classes(theirs, classes);
  }
  return classes_apart(classes, bound);
}

// The pairs of this rank's table into its runs, then every rank's merged
// on rank 0.  A graph is listed by its place among the graphs read.
void report_listing(const run_request& chosen, const screened_spectra& table, const graph_names& names,
                    const std::vector<std::uint64_t>& places, const listing_spill& spill, const cluster& ranks,
                    pair_sink& sink) {
  const long double bound = below_bound(chosen.distance);
  const auto label = [&](std::size_t g) { return graph_label{names.number(g), places[g], names.form(g)}; };
  pair_runs runs = runs_for(chosen, spill);
  {
    const kd_index index(table);
    for_pairs_below(table, index, bound, floor_of(chosen), chosen.threads, whole_work, {}, "pairs below",
                    [&](const table_pair& p, int worker) {
                      runs.add(worker, {p.distance, label(p.first), label(p.second)});
                    });
  }
  write_pair_runs(chosen, runs, spill, ranks, sink);
}

}  // namespace

bool below_by_screened_edges(const run_request& chosen, const cluster& ranks) {
  return below_by_edges(chosen) && screen_applies(chosen.matrix) && chosen.distance <= 1.99L && ranks.size() > 1 &&
         chosen.geng_order == 0 && chosen.checkpoint.empty() && chosen.merge_dirs.empty() && chosen.part < 0;
}

bool split_below_by_screened_edges(const run_request& chosen, const cluster& ranks, input_pass& pass,
                                   const listing_spill& spill, pair_sink& sink) {
  int largest_order = 1;
  const std::vector<std::int32_t> edges = edge_counts(chosen, pass, largest_order);
  std::vector<std::uint64_t> loads;
  const std::map<std::int64_t, std::size_t> owner = class_owners(classes_of(edges), ranks.size(), loads);
  const std::uint64_t busiest = loads.empty() ? 0 : *std::max_element(loads.begin(), loads.end());
  if (static_cast<long double>(busiest) * static_cast<long double>(table_bytes_per_graph(largest_order)) >
      static_cast<long double>(chosen.memory_bytes / 2)) {
    return false;
  }

  // The second reading keeps this rank's classes' graphs, in input order.
  const std::size_t rank = static_cast<std::size_t>(ranks.rank());
  std::vector<std::int32_t> own_edges;
  std::vector<std::uint64_t> places;
  std::optional<graph_input> again;
  graph_input& input = pass.reading(chosen, again);
  std::uint64_t place = 0;
  const auto own_batch = [&](std::vector<input_graph>& batch, std::size_t most) {
    batch.clear();
    for (input_graph g; batch.size() < most && input.next(g); ++place) {
      if (owner.at(edges[place]) != rank) continue;
      own_edges.push_back(edges[place]);
      places.push_back(place);
      batch.push_back(g);
    }
    return !batch.empty();
  };
  graph_names names(chosen.names == naming::graph6);
  const screened_spectra table(own_batch, chosen.progress, chosen.matrix, chosen.threads, names,
                               screened_spectra::rows_in::doubles);
  if (!rows_apart(table, own_edges, below_bound(chosen.distance), ranks)) return false;

  if (chosen.count_only) {
    const std::uint64_t count =
        count_below(table, below_bound(chosen.distance), chosen.threads, {}, "pairs below", floor_of(chosen));
    write_split_pairs(chosen, count, {}, std::numeric_limits<std::uint64_t>::max(), ranks, sink);
    return true;
  }
  report_listing(chosen, table, names, places, spill, ranks, sink);
  return true;
}

}  // namespace spectral::search
