/*
 * Answers the far-pair commands from a single table of the input's spectra. The first function
 * builds the table, screened where the matrix allows it, and the second groups points of equal
 * spectra and passes the groups to the farthest or the band search, either to count or to list
 * pairs.
 */
#include "commands/far_answers.h"

#include "commands/band_pairs.h"
#include "commands/below.h"
#include "commands/farthest.h"
#include "points/equal_spectra.h"
#include "points/screened_spectra.h"
#include "points/spectra_table.h"

namespace spectral::search {

void answer_far_in_one_pass(const question& chosen, graph_input& input, int threads, std::uint64_t memory_bytes,
                            pair_sink& sink) {
  // One names object serves both the table's construction and the labels, so it must outlive the
  // table's use below.
  graph_names names(chosen.names == naming::graph6);
  if (screen_applies(chosen.matrix)) {
    const screened_spectra table(input, chosen.matrix, threads, names);
    answer_far_on_table(chosen, table, names, threads, memory_bytes, sink);
    return;
  }
  const spectra_table table(input, chosen.matrix, threads, names);
  answer_far_on_table(chosen, table, names, threads, memory_bytes, sink);
}

void answer_far_on_table(const question& chosen, const search_points& table, const graph_names& names, int threads,
                         std::uint64_t memory_bytes, pair_sink& sink) {
  check_table_size(table);
  // The optional minimum distance becomes a floor shared by all three commands; without it
  // no_floor is passed.
  const long double floor = chosen.min_given ? above_bound(chosen.min_distance) : no_floor;
  const equal_spectra groups(table, threads);
  // Graph indices turn into labels only here, as a pair reaches the sink.
  const auto to_sink = [&](const table_pair& p) {
    sink.pair({p.distance, label_of(names, p.first), label_of(names, p.second)});
  };
  if (chosen.what == command::farthest) {
    const auto k = static_cast<std::uint64_t>(chosen.k);
    if (chosen.count_only) {
      sink.count(farthest_count(groups, k, floor, threads, memory_bytes, chosen.progress));
    } else {
      farthest_pairs(groups, names, k, floor, threads, memory_bytes, to_sink, chosen.progress);
    }
    return;
  }
  const bool above = chosen.what == command::above;
  const distance_band band =
      above ? above_band(chosen.distance, floor) : between_band(chosen.distance, chosen.upper, floor);
  if (chosen.count_only) {
    sink.count(band_count(groups, band, threads, chosen.progress));
  } else {
    band_pairs(groups, names, band, threads, memory_bytes, above ? "above" : "between", to_sink, chosen.progress);
  }
}

}  // namespace spectral::search
