// The rows (first graphs of the pairs (i, j), i < j) one rank works on:
// blocks of consecutive rows dealt to the ranks in turn, so that the long
// early rows of the triangle of pairs, and the short late ones, are spread
// over every rank.  One rank alone has every row, in order.
#ifndef SPECTRAL_SEARCH_POINTS_ROW_SHARE_H
#define SPECTRAL_SEARCH_POINTS_ROW_SHARE_H

#include <cstddef>

namespace spectral::search {

class row_share {
 public:
  row_share(std::size_t rows, int rank, int ranks, std::size_t block = 64)
      : rows_(rows), rank_(static_cast<std::size_t>(rank)), ranks_(static_cast<std::size_t>(ranks)), block_(block) {}

  // The number of rows of this rank.
  std::size_t count() const {
    const std::size_t blocks = (rows_ + block_ - 1) / block_;
    if (blocks <= rank_) return 0;
    const std::size_t mine = (blocks - 1 - rank_) / ranks_ + 1;
    std::size_t n = mine * block_;
    if ((blocks - 1) % ranks_ == rank_) n -= blocks * block_ - rows_;  // the last block is short
    return n;
  }
  // The k-th row of this rank (k < count()), ascending in k.
  std::size_t row(std::size_t k) const { return ((k / block_) * ranks_ + rank_) * block_ + k % block_; }

 private:
  std::size_t rows_;
  std::size_t rank_;
  std::size_t ranks_;
  std::size_t block_;
};

}  // namespace spectral::search

#endif
