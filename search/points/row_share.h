// The rows (first graphs of the pairs (i, j), i < j) of one share of the
// work: blocks of consecutive rows dealt to the shares in turn, so that the
// long early rows of the triangle of pairs, and the short late ones, are
// spread over every share.  The whole work has every row, in order.
#ifndef SPECTRAL_SEARCH_POINTS_ROW_SHARE_H
#define SPECTRAL_SEARCH_POINTS_ROW_SHARE_H

#include <cstddef>

#include "points/task_share.h"

namespace spectral::search {

class row_share {
 public:
  row_share(std::size_t rows, task_share share, std::size_t block = 64)
      : rows_(rows),
        index_(static_cast<std::size_t>(share.index)),
        count_(static_cast<std::size_t>(share.count)),
        block_(block) {}

  // The number of rows of this share.
  std::size_t count() const {
    const std::size_t blocks = (rows_ + block_ - 1) / block_;
    if (blocks <= index_) return 0;
    const std::size_t mine = (blocks - 1 - index_) / count_ + 1;
    std::size_t n = mine * block_;
    if ((blocks - 1) % count_ == index_) n -= blocks * block_ - rows_;  // the last block is short
    return n;
  }
  // The k-th row of this share (k < count()), ascending in k.
  std::size_t row(std::size_t k) const { return ((k / block_) * count_ + index_) * block_ + k % block_; }

 private:
  std::size_t rows_;
  std::size_t index_;
  std::size_t count_;
  std::size_t block_;
};

}  // namespace spectral::search

#endif
