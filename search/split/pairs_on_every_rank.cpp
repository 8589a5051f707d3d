/*
 * Turns part records scattered over the ranks into one sorted table per rank, on which that rank
 * then answers its share of the command. The records are gathered, sorted, then copied into the
 * table. Sorted records are views into the gathered blocks, so the blocks must outlive them.
 */
#include "split/pairs_on_every_rank.h"

#include <algorithm>

#include "commands/table_answers.h"
#include "parts/part_records.h"
#include "points/spectra_table.h"
#include "parts/canonical_order.h"

namespace spectral::search {

spectra_table table_of(const std::vector<records::record>& graphs, bool from_geng, graph_names& names) {
  // Starts at 1, so an empty list still gives a table of dimension 1.
  int dimension = 1;
  for (const records::record& g : graphs) dimension = std::max(dimension, records::spectrum_order(g));
  spectra_table table(dimension);
  std::int64_t ticks[max_order];
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    // ticks is reused between graphs: entries from order on may be left from an earlier, larger
    // graph, hence order is passed to append.
    const records::record& g = graphs[k];
    const int order = records::spectrum_order(g);
    for (int p = 0; p < order; ++p) ticks[p] = records::spectrum_tick(g, p);
    // Graphs from nauty-geng are numbered in their canonical order, which
    // breaks ties between equal distances as an input file's places do.
    const std::int64_t number = from_geng ? static_cast<std::int64_t>(k) + 1 : g.number;
    table.append(ticks, order, number);
    names.add(number, g.name);
  }
  return table;
}

std::vector<records::record> records_in_canonical_order(const std::vector<byte_buffer>& blocks, const char* what,
                                                        bool from_geng) {
  std::vector<records::record> graphs = records::all_records(blocks, what);
  std::stable_sort(graphs.begin(), graphs.end(), canonical_order{from_geng});
  return graphs;
}

std::vector<byte_buffer> every_ranks_parts(std::vector<byte_buffer> parts, const cluster& ranks) {
  if (ranks.size() == 1) return parts;
  byte_buffer mine;
  for (byte_buffer& part : parts) {
    mine.insert(mine.end(), part.begin(), part.end());
    // Swapping with an empty buffer frees each part once copied, where clear() would keep its
    // capacity.
    byte_buffer().swap(part);
  }
  // A rank without parts still joins in, with an empty buffer.
  return ranks.all_gather(mine);
}

void split_pair_command(const run_request& chosen, std::vector<byte_buffer> parts, const cluster& ranks,
                        const answer_sinks& sinks) {
  std::vector<byte_buffer> all = every_ranks_parts(std::move(parts), ranks);
  const bool from_geng = chosen.geng_order > 0;
  std::vector<records::record> graphs = records_in_canonical_order(all, "the spectra", from_geng);
  graph_names names(chosen.names == naming::graph6);
  const spectra_table table = table_of(graphs, from_geng, names);
  // The views go before the blocks they point into, and both before the search needs memory.
  std::vector<records::record>().swap(graphs);
  std::vector<byte_buffer>().swap(all);
  answer_on_table(chosen, table, names, chosen.threads, chosen.memory_bytes, ranks, sinks);
}

}  // namespace spectral::search
