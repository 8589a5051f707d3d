// The graphs of an input that are isomorphic copies of an earlier one: the
// same graph under another labelling.  A copy has every spectrum of the
// graph it copies, so left in it would be that graph's cospectral "mate"
// at distance 0; the input leaves it out (it keeps its number) and keeps
// its name for the classes, which list a graph once with its copies.
//
// Isomorphism is decided by canonical labelling (arithmetic/canonical_form.h):
// two graphs are isomorphic exactly when their canonical graphs are equal.
// The canonical graphs of the graphs seen are kept as keys: on up to 11
// vertices the upper triangle packed into 55 bits with the order above it
// (8 bytes), on more the canonical graph6 text.  The packed keys are held
// in an open-addressing table: one probe into a flat array, about 19
// bytes a graph at its fullest, where a node map took a node each (some
// 40 bytes and a cache miss more; at 10 vertices its lookups were an
// eighth of the reading).
#ifndef SPECTRAL_SEARCH_INPUT_ISOMORPHIC_COPIES_H
#define SPECTRAL_SEARCH_INPUT_ISOMORPHIC_COPIES_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "input/graph_source.h"

namespace spectral::search {

// A graph left out as a copy, and the graph it copies.
struct graph_copy {
  std::int64_t number = 0;  // the copy's number and line
  long long line = 0;
  std::int64_t first = 0;   // the number of the earlier graph it copies
  graph g;                  // the copy as read
};

class isomorphic_copies {
 public:
  // Whether g, whose canonical graph (canonical_form.h) is `canonical`,
  // is isomorphic to a graph noted before; if not, g is noted.  A copy is
  // recorded.
  bool is_copy(const input_graph& g, const graph& canonical);

  // Asks the memory is_copy(_, canonical) will probe, a few graphs ahead of
  // it: the keys are spread over the whole table, so each lookup is a
  // miss to main memory that the reading thread would otherwise wait for.
  void prefetch(const graph& canonical) const;

  // In input order.
  const std::vector<graph_copy>& found() const { return found_; }
  // The graphs noted forgotten (found() stays): once every copy is found.
  void forget_noted_graphs() {
    small_ = {};
    large_ = {};
  }

 private:
  std::pair<std::int64_t, bool> first_of(const graph& canonical, std::int64_t number);

  absl::flat_hash_map<std::uint64_t, std::int64_t> small_;  // packed key -> first number
  std::unordered_map<std::string, std::int64_t> large_;    // canonical graph6 -> first number
  std::vector<graph_copy> found_;
};

// The key of a canonical graph on up to 11 vertices: bit k of the upper
// triangle's pairs (0,1), (0,2), ..., (1,2), ... in row order, the order
// in bits 55 to 58.
constexpr int packed_key_order = 11;
std::uint64_t packed_key(const graph& g);

}  // namespace spectral::search

#endif
