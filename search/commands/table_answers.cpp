/*
 * Loads the graphs' spectra into a table and hands the question to the search that answers it. The
 * single-process entry picks the kind of table, answers histograms itself and passes the rest on
 * with a one-process cluster, so one dispatch serves both a lone process and a split run. That
 * dispatch builds a k-d index, over the table itself for neighbours and over groups of equal
 * spectra for below and nearest.
 */
#include "commands/table_answers.h"

#include "commands/below.h"
#include "commands/nearest.h"
#include "commands/neighbours.h"
#include "points/equal_spectra.h"
#include "points/kd_index.h"
#include "points/screened_spectra.h"
#include "points/spectra_table.h"

namespace spectral::search {

void answer_in_one_pass(const question& chosen, graph_input& input, int threads, std::uint64_t memory_bytes,
                        const answer_sinks& sinks) {
  graph_names names(chosen.names == naming::graph6);
  const single_process alone;
  if ((chosen.what == command::below || chosen.what == command::nearest) && screen_applies(chosen.matrix)) {
    const screened_spectra table(input, chosen.matrix, threads, names);
    answer_on_table(chosen, table, names, threads, memory_bytes, alone, sinks);
    return;
  }
  const spectra_table table(input, chosen.matrix, threads, names);
  // Has to be caught here, because answer_on_table returns without writing anything for a
  // histogram.
  if (chosen.what == command::histogram) {
    sinks.histogram.write(histogram_of(table, chosen.distance, threads, chosen.progress), chosen.input);
    return;
  }
  answer_on_table(chosen, table, names, threads, memory_bytes, alone, sinks);
}

void answer_on_table(const question& chosen, const search_points& table, const graph_names& names, int threads,
                     std::uint64_t memory_bytes, const cluster& ranks, const answer_sinks& sinks) {
  check_table_size(table);
  const long double floor = floor_of(chosen);
  if (chosen.what == command::neighbours) {
    kd_index index(table);
    index.count_into(chosen.progress);
    // Every rank makes this call, since the work is shared among them; only the write after it is
    // left to the root.
    const std::vector<nearest_mates> answers = neighbours_of(table, index, threads, ranks, floor);
    if (ranks.is_root()) write_neighbours(answers, names, sinks.neighbours);
    return;
  }
  if (chosen.what != command::below && chosen.what != command::nearest) return;
  const equal_spectra groups(table, threads);
  kd_index index(groups);
  index.count_into(chosen.progress);
  const auto to_sink = [&](const table_pair& p) {
    sinks.pairs.pair({p.distance, label_of(names, p.first), label_of(names, p.second)});
  };
  if (chosen.what == command::below && chosen.count_only) {
    // Counting sends no pair to the sink, so neither names nor memory_bytes is passed.
    const std::uint64_t count = below_count(groups, index, chosen.distance, threads, ranks, floor);
    if (ranks.is_root()) sinks.pairs.count(count);
  } else if (chosen.what == command::below) {
    below_pairs(groups, index, names, chosen.distance, threads, ranks, memory_bytes, to_sink, floor);
  } else {
    nearest_pairs(groups, index, names, static_cast<std::uint64_t>(chosen.k), threads, ranks, to_sink, floor);
  }
}

}  // namespace spectral::search
