// The graphs of a table kept to be decoded again (a screened table
// computes a graph's exact spectrum only when one of its pairs is
// examined): a graph of up to 11 vertices in one 64-bit word, a larger one
// as its graph6 form.
//
// The word of a graph of order n <= 11: bit 63 clear, the order in bits
// 56..59, and the upper triangle of the adjacency matrix, pair (i, j), i < j,
// at bit j (j - 1) / 2 + i: at most 11 * 10 / 2 = 55 bits, so bits 0..54.
// A word with bit 63 set holds, below it, the number of a graph6 form.
// At 10 vertices that is 8 bytes a graph, where the graph6 form and its
// end took 17.
#ifndef SPECTRAL_SEARCH_POINTS_PACKED_GRAPHS_H
#define SPECTRAL_SEARCH_POINTS_PACKED_GRAPHS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetic/graph.h"

namespace spectral::search {

class packed_graphs {
 public:
  // The largest order held in a word.
  static constexpr int word_order = 11;
  static constexpr int order_shift = 56;
  static constexpr std::uint64_t form_bit = std::uint64_t{1} << 63;
  static_assert(word_order * (word_order - 1) / 2 <= order_shift, "the triangle lies below the order");
  static_assert(word_order < 16, "the order takes four bits, below bit 63");

  void add(const graph& g);
  graph at(std::size_t k) const;
  std::size_t size() const { return words_.size(); }

 private:
  std::vector<std::uint64_t> words_;
  std::vector<char> forms_;             // graph6 forms of the larger graphs
  std::vector<std::uint64_t> form_ends_;
};

}  // namespace spectral::search

#endif
