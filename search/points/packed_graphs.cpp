/*
 * Stores each added graph as one 64-bit word, so the k-th graph added is the one at(k) rebuilds.
 * Both directions number the edges through pair_bit and must keep doing so.
 */
#include "points/packed_graphs.h"

#include <string>
#include <string_view>

namespace spectral::search {

namespace {

// Counts column by column: (0, 1) is 0, (0, 2) is 1, (1, 2) is 2, and (9, 10) is 45 + 9 = 54.
int pair_bit(int i, int j) { return j * (j - 1) / 2 + i; }

}  // namespace

void packed_graphs::add(const graph& g) {
  if (g.order <= word_order) {
    std::uint64_t word = static_cast<std::uint64_t>(g.order) << order_shift;
    for (int j = 1; j < g.order; ++j) {
      for (int i = 0; i < j; ++i) {
        if (g.adjacent(i, j)) word |= std::uint64_t{1} << pair_bit(i, j);
      }
    }
    words_.push_back(word);
    return;
  }
  const std::string form = graph6::encode(g);
  // The number is taken before this form's end is pushed, so the first form is 0 and begins at
  // offset 0.
  words_.push_back(form_bit | form_ends_.size());
  forms_.insert(forms_.end(), form.begin(), form.end());
  form_ends_.push_back(forms_.size());
}

graph packed_graphs::at(std::size_t k) const {
  const std::uint64_t word = words_[k];
  graph g;
  if ((word & form_bit) != 0) {
    const std::size_t form = static_cast<std::size_t>(word & ~form_bit);
    const std::size_t begin = form == 0 ? 0 : form_ends_[form - 1];
    graph6::decode_line(std::string_view(forms_.data() + begin, form_ends_[form] - begin), g);
    return g;
  }
  g.order = static_cast<int>(word >> order_shift);
  for (int j = 1; j < g.order; ++j) {
    for (int i = 0; i < j; ++i) {
      if ((word >> pair_bit(i, j) & 1U) != 0) g.connect(i, j);
    }
  }
  return g;
}

}  // namespace spectral::search
