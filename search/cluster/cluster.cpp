#include "cluster/cluster.h"

#include <cstring>
#include <stdexcept>

namespace spectral::search {

std::vector<std::uint64_t> sum_over_ranks(const cluster& ranks, const std::vector<std::uint64_t>& mine) {
  byte_buffer bytes(mine.size() * sizeof(std::uint64_t));
  if (!mine.empty()) std::memcpy(bytes.data(), mine.data(), bytes.size());
  std::vector<std::uint64_t> total(mine.size(), 0);
  for (const byte_buffer& theirs : ranks.all_gather(bytes)) {
    if (theirs.size() != bytes.size()) throw std::logic_error("ranks summed vectors of different lengths");
    for (std::size_t k = 0; k < total.size(); ++k) {
      std::uint64_t v = 0;
      std::memcpy(&v, theirs.data() + k * sizeof v, sizeof v);
      total[k] += v;
    }
  }
  return total;
}

}  // namespace spectral::search
