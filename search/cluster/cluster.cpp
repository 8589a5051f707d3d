/*
 * Sums counters over the ranks: each rank gathers all the encoded vectors and adds them up itself,
 * in one collective exchange.
 */
#include "cluster/cluster.h"

#include "byte_layout.h"
#include "error.h"

namespace spectral::search {

std::vector<std::uint64_t> sum_over_ranks(const cluster& ranks, const std::vector<std::uint64_t>& mine) {
  spectral::layout::bytes bytes;
  bytes.reserve(mine.size() * 8);
  for (const std::uint64_t v : mine) spectral::layout::append_uint64(bytes, v);
  std::vector<std::uint64_t> total(mine.size(), 0);
  for (const byte_buffer& theirs : ranks.all_gather(bytes)) {
    // Equal byte sizes keep the 8-byte reads below inside theirs.
    if (theirs.size() != bytes.size()) throw spectral::error::failure("ranks summed vectors of different lengths");
    for (std::size_t k = 0; k < total.size(); ++k) total[k] += spectral::layout::get_uint64(theirs.data() + 8 * k);
  }
  return total;
}

}  // namespace spectral::search
