#include "commands/table_answers.h"

#include "commands/below.h"
#include "commands/nearest.h"
#include "commands/neighbours.h"
#include "points/kd_index.h"
#include "points/screened_spectra.h"
#include "points/spectra_table.h"

namespace spectral::search {

void answer_in_one_pass(const question& chosen, graph_input& input, int threads, const answer_sinks& sinks) {
  graph_names names(chosen.names == naming::graph6);
  const single_process alone;
  if ((chosen.what == command::below || chosen.what == command::nearest) && screen_applies(chosen.matrix)) {
    const screened_spectra table(input, chosen.matrix, threads, names);
    answer_on_table(chosen, table, names, threads, alone, sinks);
    return;
  }
  const spectra_table table(input, chosen.matrix, threads, names);
  if (chosen.what == command::histogram) {
    sinks.histogram.write(histogram_of(table, chosen.distance, threads), chosen.input);
    return;
  }
  answer_on_table(chosen, table, names, threads, alone, sinks);
}

void answer_on_table(const question& chosen, const search_points& table, const graph_names& names, int threads,
                     const cluster& ranks, const answer_sinks& sinks) {
  check_table_size(table);
  const kd_index index(table);
  if (chosen.what == command::below && chosen.count_only) {
    const std::uint64_t count = below_count(table, index, chosen.distance, threads, ranks);
    if (ranks.is_root()) sinks.pairs.count(count);
  } else if (chosen.what == command::below) {
    const std::vector<table_pair> pairs = below_pairs(table, index, names, chosen.distance, threads, ranks);
    write_pairs(pairs, pairs.size(), names, sinks.pairs);
  } else if (chosen.what == command::nearest) {
    const std::vector<table_pair> pairs =
        nearest_pairs(table, index, names, static_cast<std::uint64_t>(chosen.k), threads, ranks);
    write_pairs(pairs, pairs.size(), names, sinks.pairs);
  } else if (chosen.what == command::neighbours) {
    const std::vector<nearest_mates> answers = neighbours_of(table, index, threads, ranks);
    if (ranks.is_root()) write_neighbours(answers, names, sinks.neighbours);
  }
}

}  // namespace spectral::search
