// The cospectral command: classes of graphs with equal characteristic
// polynomials, decided on the exact integer keys of char_poly.h (two graphs
// are cospectral exactly when their keys are the same bytes).
//
// The engine, used alike by one process, by each bucket of a split run and
// by the Python module: a table of keys, the grouping of a table into
// classes, and the counts the command reports.  It computes values and
// prints nothing; a cospectral_sink (the program's printer) takes them.
#ifndef SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_H
#define SPECTRAL_SEARCH_COMMANDS_COSPECTRAL_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "arithmetic/matrix_kind.h"
#include "commands/question.h"
#include "input/graph_input.h"
#include "input/graph_names.h"

namespace spectral::search {

// Every key in large blocks of bytes, so that a graph costs its key, its
// place and its hash, not a heap allocation.  The blocks are never moved: a
// table that grew as one vector would, each time it doubled, hold the old
// copy and the new at once (half as much again at the worst moment).
// Graphs are known by their index, in the order they were added.
class key_table {
 public:
  // Blocks of 2^block_bits bytes; no key may be longer than a block.
  explicit key_table(int block_bits = 22);
  // Throws spectral::error (failure) for a key longer than a block.
  void add(const unsigned char* key, std::size_t length);
  // The same, its FNV-1a hash computed already.
  void add(const unsigned char* key, std::size_t length, std::uint64_t hash);
  // Appends every key of `more`, in its order.
  void append(const key_table& more);
  // Empties the table, keeping its first block.
  void clear();

  std::size_t size() const { return places_.size(); }
  const unsigned char* key(std::size_t k) const {
    const std::uint64_t at = places_[k] >> length_bits;
    return blocks_[at >> block_bits_].get() + (at & block_mask_);
  }
  std::size_t length(std::size_t k) const { return static_cast<std::size_t>(places_[k] & length_mask); }
  // FNV-1a of the key: equal keys have equal hashes, so the hash orders
  // the keys quickly; equality is always decided on the bytes.
  std::uint64_t hash(std::size_t k) const { return hashes_[k]; }

 private:
  // A key's place: its first byte's offset in the blocks taken as one
  // space, shifted past its length (40 bits of offset, 24 of length).
  static constexpr int length_bits = 24;
  static constexpr std::uint64_t length_mask = (std::uint64_t{1} << length_bits) - 1;

  int block_bits_;
  std::uint64_t block_mask_;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  std::uint64_t used_ = 0;  // bytes taken in the last block
  std::vector<std::uint64_t> places_;
  std::vector<std::uint64_t> hashes_;
};

// What the command reports of a set of graphs; the counts of disjoint sets
// (the buckets of a split run) add up to those of their union, because
// equal keys never lie in two of them.
struct cospectral_counts {
  std::uint64_t graphs = 0;
  std::uint64_t with_mate = 0;  // graphs in a class of two or more
  std::uint64_t distinct = 0;   // distinct polynomials
  std::uint64_t classes = 0;    // classes of two or more graphs
  std::map<std::uint64_t, std::uint64_t> classes_of_size;  // size -> classes, sizes >= 2

  void add(const cospectral_counts& other);
};

// A table's graphs grouped by key.  order holds every index, graphs of
// equal keys side by side, each group ascending; classes are the groups of
// two or more, in the order of their first (least) index.
struct key_groups {
  struct span {
    std::uint32_t start;  // in order
    std::uint32_t size;
  };
  std::vector<std::uint32_t> order;
  std::vector<span> classes;
  cospectral_counts counts;

  const std::uint32_t* members(const span& c) const { return order.data() + c.start; }
};

// Throws spectral::error (failure) beyond 4,294,967,295 graphs.
key_groups group_by_key(const key_table& table);

// A graph as a class names it: its number, and its graph6 form where the
// run names graphs by it ("" otherwise).
struct named_graph {
  std::int64_t number;
  std::string_view graph6;
};

// What takes the command's results: the counts once, then, with --list,
// every class in input order, the classes in the order of their first
// graph.  On a split run only rank 0's sink is called.
class cospectral_sink {
 public:
  virtual ~cospectral_sink() = default;
  virtual void counts(const cospectral_counts& counts) = 0;
  virtual void one_class(const std::vector<named_graph>& members) = 0;
};

// The keys of batches of graphs, appended in order to a table.  A graph's
// polynomial costs more the wider its arithmetic: ranges of a batch are
// handed out as threads become free, each into its own table (kept from
// batch to batch), and the tables joined in the batch's order.
class batch_keys {
 public:
  static constexpr std::size_t batch_size = 16384;
  batch_keys();
  // Appends the keys of graphs 0 .. count - 1 (count <= batch_size) to
  // table; graph_of(k, scratch) gives graph k, decoded into scratch if
  // need be.
  void append(key_table& table, std::size_t count, matrix_kind kind, int threads,
              const std::function<const graph&(std::size_t, graph&)>& graph_of);

 private:
  static constexpr std::size_t grain = 256;
  std::vector<key_table> ranges_;
};

// Every graph's key, computed on `threads` threads, in input order; each
// graph read is added to names unless it is null.  With `shown`, a
// progress meter on a terminal's standard error.
key_table read_keys(graph_input& input, matrix_kind kind, int threads, graph_names* names, bool shown);

// The command in one process: the whole input read into one table.
void find_cospectral(const question& chosen, graph_input& input, int threads, cospectral_sink& sink);

// The classes (two or more graphs each) by graph number, as --list gives
// them: each in input order, ordered by their first graph.
std::vector<std::vector<std::int64_t>> cospectral_classes(graph_input& input, matrix_kind kind, int threads);

}  // namespace spectral::search

#endif
