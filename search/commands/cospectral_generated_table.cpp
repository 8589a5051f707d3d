#include "commands/cospectral_generated_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "commands/class_keys.h"
#include "commands/key_shares.h"
#include "error.h"
#include "fnv1a.h"
#include "input/geng_in_process.h"
#include "input/graph_counts.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

void class_tally::add(const class_tally& other) {
  if (rows.empty()) rows = std::vector<matrix_row>(other.rows.size(), matrix_row{});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r].kind = other.rows[r].kind;
    rows[r].counts.add(other.rows[r].counts);
    rows[r].largest_class = std::max(rows[r].largest_class, other.rows[r].largest_class);
  }
  everywhere += other.everywhere;
}

std::vector<int> edge_classes_of(const std::vector<matrix_kind>& matrices, int n) {
  if (!std::all_of(matrices.begin(), matrices.end(), polynomial_tells_edges)) return {-1};
  std::vector<int> classes;
  for (int m = 0; m <= n * (n - 1) / 2; ++m) classes.push_back(m);
  return classes;
}

namespace {

// Records appended into blocks that never move: a length byte, the key,
// then the graph's index in its geng share (4 bytes, little-endian).  A
// record never straddles two blocks; its place is block << block_bits |
// offset.
class record_arena {
 public:
  static constexpr int block_bits = 16;
  static constexpr std::size_t block_size = std::size_t{1} << block_bits;
  static constexpr std::size_t index_bytes = 4;
  // Places are 32 bits.
  static constexpr std::size_t max_blocks = std::size_t{1} << (32 - block_bits);

  void add(const std::vector<unsigned char>& key, std::uint32_t index) {
    const std::size_t size = 1 + key.size() + index_bytes;
    if (key.size() > 255) throw error::failure("a class key of " + std::to_string(key.size()) + " bytes");
    if (blocks_.empty() || used_ + size > block_size) {
      if (blocks_.size() == max_blocks) throw error::failure("more than 4 GiB of keys in one partition");
      blocks_.emplace_back(new unsigned char[block_size]);
      used_ = 0;
    }
    unsigned char* at = blocks_.back().get() + used_;
    at[0] = static_cast<unsigned char>(key.size());
    std::memcpy(at + 1, key.data(), key.size());
    for (std::size_t b = 0; b < index_bytes; ++b) at[1 + key.size() + b] = static_cast<unsigned char>(index >> (8 * b));
    places_.push_back((blocks_.size() - 1) << block_bits | used_);
    used_ += size;
    bytes_ += size + sizeof(std::uint32_t);
  }
  std::size_t size() const { return places_.size(); }
  const unsigned char* record(std::size_t k) const {
    return blocks_[places_[k] >> block_bits].get() + (places_[k] & (block_size - 1));
  }
  // The records' bytes and their places'.
  std::uint64_t bytes() const { return bytes_; }
  void clear() {
    blocks_.clear();
    places_.clear();
    places_.shrink_to_fit();
    used_ = 0;
    bytes_ = 0;
  }

  static std::uint32_t index_of(const unsigned char* record) {
    std::uint32_t index = 0;
    for (std::size_t b = 0; b < index_bytes; ++b) index |= std::uint32_t{record[1 + record[0] + b]} << (8 * b);
    return index;
  }

 private:
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  std::vector<std::uint32_t> places_;
  std::size_t used_ = 0;
  std::uint64_t bytes_ = 0;
};

// One run's fixed shape: its columns, its geng shares and its partitions
// (keys by hash, grouped in parallel).
struct run_shape {
  std::vector<key_column> columns;
  int geng_shares;
  std::size_t partitions;
  int a_column = -1;      // the column AC is grouped within, or -1
  int ac_column = -1;
  std::uint16_t listed_marks = 0;  // the mark bits of the listed columns
};

// What one edge class holds while it is decided.  arenas[c][s][p]: column
// c's records of geng share s that fall to partition p.  marks[s][i] has
// bit c set once graph i of share s has a mate for column c; a_class[s][i]
// names its A class (0: none), for AC.
struct class_state {
  std::vector<std::vector<std::vector<record_arena>>> arenas;
  std::vector<std::vector<std::uint16_t>> marks;
  std::vector<std::vector<std::uint32_t>> a_class;
  std::vector<cospectral_counts> counts;
  cospectral_counts a_share;  // A's counts in the key share being decided
  std::vector<std::uint64_t> largest;
  std::vector<std::uint64_t> record_bytes;

  explicit class_state(const run_shape& shape)
      : arenas(shape.columns.size()),
        marks(static_cast<std::size_t>(shape.geng_shares)),
        a_class(shape.a_column >= 0 ? static_cast<std::size_t>(shape.geng_shares) : 0),
        counts(shape.columns.size()),
        largest(shape.columns.size(), 0),
        record_bytes(shape.columns.size(), 0) {
    for (std::vector<std::vector<record_arena>>& column : arenas) {
      column.resize(static_cast<std::size_t>(shape.geng_shares));
      for (std::vector<record_arena>& share : column) share.resize(shape.partitions);
    }
  }
};

// The two passes over a key share: every column but AC, then, once A is
// grouped, AC for the graphs with an A mate alone (about a fifth of them
// on 11 vertices: the complement's polynomial of the others is never
// computed).
enum class share_pass { all_but_ac, ac_within_a };

bool made_in(const run_shape& shape, std::size_t c, share_pass pass) {
  return (static_cast<int>(c) == shape.ac_column) == (pass == share_pass::ac_within_a);
}

// Key share `share` of `shares` of one edge class made in one pass: every
// graph of the class by geng, each key of this share and pass into its
// arena.  The first pass of the first share also sizes the marks (and
// counts the graphs made on the progress board).
void make_share(const question& chosen, const run_shape& shape, geng_request asked, int share, int shares,
                share_pass pass, int threads, class_state& state) {
  const bool edge_classed = asked.edges >= 0;
  const bool first = share == 0 && pass == share_pass::all_but_ac;
  for_each_range(threads, static_cast<std::size_t>(shape.geng_shares), 1, [&](std::size_t s, std::size_t, int) {
    geng_request part = asked;
    part.k = static_cast<int>(s);
    part.m = shape.geng_shares;
    std::uint32_t index = 0;
    std::vector<unsigned char> scratch;
    std::vector<unsigned char> key;
    generate_graphs(part, [&](const graph& g) {
      const std::uint32_t i = index;
      if (index == UINT32_MAX) throw error::failure("more than 4,294,967,295 graphs in one share of geng");
      ++index;
      if (pass == share_pass::ac_within_a && state.a_class[s][i] == 0) return;
      const walk_counts walks(g);
      for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        if (!made_in(shape, c, pass) || key_share(walks, shape.columns[c].kind, shares) != share) continue;
        make_class_key(g, shape.columns[c].kind, edge_classed, scratch, key);
        const std::uint64_t p = spectral::fnv1a(key.data(), key.size()) % shape.partitions;
        state.arenas[c][s][p].add(key, i);
      }
    });
    if (!first) return;
    state.marks[s].assign(index, 0);
    if (!state.a_class.empty()) state.a_class[s].assign(index, 0);
    if (chosen.progress != nullptr) chosen.progress->graphs_read(index);
  });
}

// A record of a partition as it is sorted: its key's hash, the A class it
// is grouped within (AC; 0 otherwise) and where it lies.
struct sorted_record {
  std::uint64_t hash;
  std::uint32_t within;
  std::uint32_t share;
  const unsigned char* record;
};

bool same_key(const sorted_record& a, const sorted_record& b) {
  return a.hash == b.hash && a.within == b.within && a.record[0] == b.record[0] &&
         std::memcmp(a.record + 1, b.record + 1, a.record[0]) == 0;
}

bool key_before(const sorted_record& a, const sorted_record& b) {
  if (a.hash != b.hash) return a.hash < b.hash;
  if (a.within != b.within) return a.within < b.within;
  if (a.record[0] != b.record[0]) return a.record[0] < b.record[0];
  return std::memcmp(a.record + 1, b.record + 1, a.record[0]) < 0;
}

// What grouping one partition of one column found.
struct partition_found {
  cospectral_counts counts;
  std::uint64_t largest = 0;
};

// Partition p of column c grouped: its counts, each graph with a mate
// marked, and for A (where AC needs it) each graph's A class named.  AC's
// records are of graphs with an A mate only (group_share counts the rest).
partition_found group_partition(const run_shape& shape, std::size_t c, std::size_t p, class_state& state) {
  const bool within_a = shape.columns[c].kind == matrix_kind::generalized;
  const bool names_a = static_cast<int>(c) == shape.a_column;
  partition_found found;
  std::vector<sorted_record> records;
  for (std::size_t s = 0; s < state.arenas[c].size(); ++s) {
    const record_arena& arena = state.arenas[c][s][p];
    for (std::size_t k = 0; k < arena.size(); ++k) {
      const unsigned char* r = arena.record(k);
      const std::uint32_t within = within_a ? state.a_class[s][record_arena::index_of(r)] : 0;
      ++found.counts.graphs;
      records.push_back({spectral::fnv1a(r + 1, r[0]), within, static_cast<std::uint32_t>(s), r});
    }
  }
  std::sort(records.begin(), records.end(), key_before);
  std::uint32_t named = 0;
  for (std::size_t start = 0; start < records.size();) {
    std::size_t end = start + 1;
    while (end < records.size() && same_key(records[start], records[end])) ++end;
    ++found.counts.distinct;
    const std::uint64_t size = end - start;
    if (size >= 2) {
      ++found.counts.classes;
      ++found.counts.classes_of_size[size];
      found.counts.with_mate += size;
      found.largest = std::max(found.largest, size);
      // Class names unique over the partitions: 1 + p + partitions * k.
      const std::uint32_t name = static_cast<std::uint32_t>(1 + p + shape.partitions * named++);
      for (std::size_t k = start; k < end; ++k) {
        const std::uint32_t i = record_arena::index_of(records[k].record);
        state.marks[records[k].share][i] |= static_cast<std::uint16_t>(1U << c);
        if (names_a) state.a_class[records[k].share][i] = name;
      }
    } else if (names_a) {
      state.a_class[records[start].share][record_arena::index_of(records[start].record)] = 0;
    }
    start = end;
  }
  return found;
}

// Every column of the key share made in this pass grouped, the partitions
// of a column in parallel; the arenas emptied.
void group_share(const run_shape& shape, share_pass pass, int threads, class_state& state) {
  for (std::size_t c = 0; c < shape.columns.size(); ++c) {
    if (!made_in(shape, c, pass)) continue;
    std::vector<partition_found> found(shape.partitions);
    for_each_range(threads, shape.partitions, 1,
                   [&](std::size_t p, std::size_t, int) { found[p] = group_partition(shape, c, p, state); });
    for (std::size_t s = 0; s < state.arenas[c].size(); ++s) {
      for (record_arena& arena : state.arenas[c][s]) {
        state.record_bytes[c] += arena.bytes();
        arena.clear();
      }
    }
    cospectral_counts share_counts;
    for (const partition_found& f : found) {
      share_counts.add(f.counts);
      state.largest[c] = std::max(state.largest[c], f.largest);
    }
    if (static_cast<int>(c) == shape.a_column) state.a_share = share_counts;
    if (static_cast<int>(c) == shape.ac_column) {
      // A graph with no A mate has no AC mate: each is alone, a distinct
      // pair of polynomials.
      const std::uint64_t alone = state.a_share.graphs - state.a_share.with_mate;
      share_counts.graphs += alone;
      share_counts.distinct += alone;
    }
    state.counts[c].add(share_counts);
  }
}

// How many bytes a graph of a class holds while the class is decided: its
// mark bits and its A class (for AC) the whole time, and its records (key,
// length byte, index and place) while its key share is decided.
struct bytes_per_graph {
  double whole_class;
  double records;
};

// The key shares a class is decided in: enough that one share's records
// and the class's marks fit in memory_bytes, the records foreseen from the
// most bytes a graph's took in a class before (a quarter more, as the keys
// grow towards the middle classes); one where the class cannot be counted.
// (The connected graphs of a class are fewer: all of them bound their count.)
// At most 256: each share makes the whole class again, and beyond that
// geng would cost more than the polynomials (memory that small is not
// held to).
int key_shares_for(int n, int edges, std::uint64_t memory_bytes, bytes_per_graph per_graph) {
  if (edges < 0 || n > graph_counts_max_order) return 1;
  const double graphs = static_cast<double>(graphs_with_edges(n, edges));
  const double room = static_cast<double>(memory_bytes) - graphs * per_graph.whole_class;
  const double shares = graphs * per_graph.records * 1.25 / std::max(room, 1.0);
  return shares <= 1 ? 1 : static_cast<int>(std::min(shares + 1, 256.0));
}

// The tally of one class from its state.
class_tally tally_of(const run_shape& shape, const class_state& state) {
  class_tally tally;
  tally.record_bytes = state.record_bytes;
  std::size_t listed = 0;
  for (const key_column& col : shape.columns) listed += col.listed >= 0 ? 1 : 0;
  tally.rows.resize(listed);
  for (std::size_t c = 0; c < shape.columns.size(); ++c) {
    if (shape.columns[c].listed < 0) continue;
    tally.rows[static_cast<std::size_t>(shape.columns[c].listed)] = {shape.columns[c].kind, state.counts[c],
                                                                      state.largest[c]};
  }
  for (const std::vector<std::uint16_t>& share : state.marks) {
    for (const std::uint16_t m : share) tally.everywhere += (m & shape.listed_marks) == shape.listed_marks ? 1 : 0;
  }
  return tally;
}

// One edge class decided, in as many key shares as its memory needs.
class_tally decide_class(const question& chosen, const run_shape& shape, const geng_request& asked, int threads,
                         std::uint64_t memory_bytes, bytes_per_graph per_graph) {
  class_state state(shape);
  const int shares = key_shares_for(asked.order, asked.edges, memory_bytes, per_graph);
  for (int share = 0; share < shares; ++share) {
    for (const share_pass pass : {share_pass::all_but_ac, share_pass::ac_within_a}) {
      if (pass == share_pass::ac_within_a && shape.ac_column < 0) break;
      make_share(chosen, shape, asked, share, shares, pass, threads, state);
      group_share(shape, pass, threads, state);
    }
  }
  return tally_of(shape, state);
}

// A graph's bytes foreseen from the most its records took so far, each
// column's (the fixed part where none was seen yet); AC's pass comes once
// the others' records are gone.
bytes_per_graph foreseen_bytes(const run_shape& shape, const std::vector<double>& per_graph) {
  double first = 0;
  double ac = 0;
  for (std::size_t c = 0; c < per_graph.size(); ++c) {
    const double b = per_graph[c] > 0 ? per_graph[c] : 9.0;
    (static_cast<int>(c) == shape.ac_column ? ac : first) += b;
  }
  return {2.0 + (shape.a_column >= 0 ? 4.0 : 0.0), std::max(first, ac)};
}

run_shape shape_of(const std::vector<matrix_kind>& matrices, int threads) {
  run_shape shape{key_columns(matrices), threads == 1 ? 1 : 8 * threads, static_cast<std::size_t>(4 * threads)};
  if (shape.columns.size() > 16) throw error::failure("more than 16 columns of keys");
  for (std::size_t c = 0; c < shape.columns.size(); ++c) {
    if (shape.columns[c].kind == matrix_kind::adjacency) shape.a_column = static_cast<int>(c);
    if (shape.columns[c].listed >= 0) shape.listed_marks |= static_cast<std::uint16_t>(1U << c);
  }
  for (std::size_t c = 0; c < shape.columns.size(); ++c) {
    if (shape.columns[c].kind == matrix_kind::generalized) shape.ac_column = static_cast<int>(c);
  }
  if (shape.ac_column < 0) shape.a_column = -1;
  return shape;
}

}  // namespace

void cospectral_generated_table(const question& chosen, const generated_graphs& graphs, int threads,
                                std::uint64_t memory_bytes, class_log* log, cospectral_table_sink& sink) {
  if (threads < 1) threads = 1;
  const run_shape shape = shape_of(chosen.table, threads);
  geng_request asked{graphs.order, -1, graphs.connected, 0, 1};
  class_tally total;
  // The most bytes a graph's records took in any class so far, per column.
  std::vector<double> per_graph(shape.columns.size(), 0);
  spectral::console::progress_meter meter(chosen.progress, "characteristic polynomials", 0);
  for (const int edges : edge_classes_of(chosen.table, graphs.order)) {
    asked.edges = edges;
    std::optional<class_tally> found = log != nullptr ? log->recorded(edges) : std::nullopt;
    if (!found) {
      found = decide_class(chosen, shape, asked, threads, memory_bytes, foreseen_bytes(shape, per_graph));
      if (log != nullptr) log->record(edges, *found);
    }
    const std::uint64_t made = found->rows.empty() ? 0 : found->rows[0].counts.graphs;
    for (std::size_t c = 0; c < per_graph.size() && made > 0 && c < found->record_bytes.size(); ++c) {
      per_graph[c] = std::max(per_graph[c], static_cast<double>(found->record_bytes[c]) / static_cast<double>(made));
    }
    total.add(*found);
    meter.update(total.rows.empty() ? 0 : total.rows[0].counts.graphs);
  }
  meter.finish();
  sink.table(total.rows, total.everywhere);
}

}  // namespace spectral::search
