/*
 * Reads the input once into a compact copy, then answers each matrix of the list in turn from that
 * copy. For a matrix, the graphs it applies to are decoded again, keyed and grouped by equal key,
 * which gives one row of counts and, when a listing is asked for, the classes. The matrices share
 * one array of marks indexed by graph, and the final marks tell which graphs have a mate under
 * every matrix. The sink gets the complete table first and the classes after it.
 */
#include "commands/cospectral_table.h"

#include <algorithm>
#include <string>

#include "arithmetic/char_poly.h"
#include "arithmetic/graph_matrices.h"
#include "progress.h"

namespace spectral::search {

namespace {

// Every graph read, once: its name, and whether a distance matrix has it.
struct kept_graphs {
  // The graph6 forms are kept even when graphs are listed by number, because keys_of decodes each
  // graph from its form.
  graph_names names{true};
  std::vector<bool> connected;
};

kept_graphs read_graphs(graph_input& input, bool any_distance,
                        const std::function<void(const input_graph&)>& not_connected, long long& skipped) {
  kept_graphs kept;
  input_graph g;
  while (input.next(g)) {
    // Connectedness is tested only if some listed matrix needs it; otherwise each graph is marked
    // connected and skipped stays 0.
    const bool connected = !any_distance || is_connected(g.g);
    if (!connected) {
      ++skipped;
      if (not_connected) not_connected(g);
    }
    kept.names.add(g);
    kept.connected.push_back(connected);
  }
  return kept;
}

// The keys of the graphs `members` (indices into kept) under one matrix,
// in that order, computed on `threads` threads a range at a time; the pass
// shown on `board` (null: nowhere).
key_table keys_of(const kept_graphs& kept, const std::vector<std::uint32_t>& members, matrix_kind kind, int threads,
                  spectral::console::progress_board* board) {
  key_table table;
  batch_keys keys;
  spectral::console::progress_meter meter(board, std::string("polynomials of ") + matrix_letter(kind), members.size());
  for (std::size_t start = 0; start < members.size(); start += batch_keys::batch_size) {
    const std::size_t count = std::min(batch_keys::batch_size, members.size() - start);
    // Row start + k of the key table belongs to members[start + k]; one_row relies on this order
    // to get from a key back to its graph.
    keys.append(table, count, kind, threads, [&](std::size_t k, graph& g) -> const graph& {
      graph6::decode_line(kept.names.form(members[start + k]), g);
      return g;
    });
    meter.update(start + count);
  }
  meter.finish();
  return table;
}

// One matrix's row; each graph with a mate there is counted in `mates`,
// and with `classes` the classes are kept, by graph index.
matrix_row one_row(const kept_graphs& kept, matrix_kind kind, int threads, std::vector<std::uint8_t>& mates,
                   std::vector<std::vector<std::uint32_t>>* classes, spectral::console::progress_board* board) {
  std::vector<std::uint32_t> members;
  members.reserve(kept.connected.size());
  for (std::size_t g = 0; g < kept.connected.size(); ++g) {
    // With graphs 0 to 3 and graph 1 not connected, a distance matrix gets members {0, 2, 3}, so
    // position 1 in the key table is graph 2.
    if (!needs_connected(kind) || kept.connected[g]) members.push_back(static_cast<std::uint32_t>(g));
  }
  const key_groups groups = group_by_key(keys_of(kept, members, kind, threads, board));
  matrix_row row{kind, groups.counts, 0};
  for (const key_groups::span& c : groups.classes) {
    row.largest_class = std::max<std::uint64_t>(row.largest_class, c.size);
    // Classes of one matrix are disjoint, so a graph's mark rises by at most one per matrix.
    for (std::uint32_t k = 0; k < c.size; ++k) ++mates[members[groups.members(c)[k]]];
    if (classes == nullptr) continue;
    classes->emplace_back();
    for (std::uint32_t k = 0; k < c.size; ++k) classes->back().push_back(members[groups.members(c)[k]]);
  }
  return row;
}

}  // namespace

long long cospectral_table(const question& chosen, graph_input& input, int threads,
                           const std::function<void(const input_graph&)>& not_connected, cospectral_table_sink& sink) {
  const bool any_distance = std::any_of(chosen.table.begin(), chosen.table.end(), needs_connected);
  long long skipped = 0;
  const kept_graphs kept = read_graphs(input, any_distance, not_connected, skipped);
  std::vector<std::uint8_t> mates(kept.connected.size(), 0);
  std::vector<matrix_row> rows;
  std::vector<std::vector<std::vector<std::uint32_t>>> classes(chosen.table.size());
  for (std::size_t m = 0; m < chosen.table.size(); ++m) {
    rows.push_back(
        one_row(kept, chosen.table[m], threads, mates, chosen.list ? &classes[m] : nullptr, input.progress()));
  }
  // A graph has a mate everywhere when its mark equals the number of matrices: with three
  // matrices, marks 3, 2, 3 and 0 give 2.
  const std::uint64_t everywhere = static_cast<std::uint64_t>(
      std::count(mates.begin(), mates.end(), static_cast<std::uint8_t>(chosen.table.size())));
  sink.table(rows, everywhere);
  if (!chosen.list) return skipped;
  const bool graph6 = chosen.names == naming::graph6;
  std::vector<named_graph> members;
  for (std::size_t m = 0; m < chosen.table.size(); ++m) {
    sink.classes_of(chosen.table[m]);
    for (const std::vector<std::uint32_t>& c : classes[m]) {
      members.clear();
      for (const std::uint32_t g : c) {
        members.push_back({kept.names.number(g), graph6 ? kept.names.form(g) : std::string_view()});
      }
      sink.one_class(members);
    }
  }
  return skipped;
}

}  // namespace spectral::search
