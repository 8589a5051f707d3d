#include "input/isomorphic_copies.h"


namespace spectral::search {

// 11 vertices have 55 pairs: bits 0 to 54, the order (at most 11, four
// bits) in 55 to 58.
static_assert(packed_key_order * (packed_key_order - 1) / 2 == 55);

std::uint64_t packed_key(const graph& g) {
  // Row i's pairs (i, i + 1) .. (i, n - 1) are its bits i + 1 .. n - 1,
  // moved down to the next free bits of the key in one shift.
  std::uint64_t key = 0;
  int bit = 0;
  for (int i = 0; i + 1 < g.order; ++i) {
    const int pairs = g.order - 1 - i;
    key |= (g.rows[i] >> (i + 1) & ((std::uint64_t{1} << pairs) - 1)) << bit;
    bit += pairs;
  }
  return key | static_cast<std::uint64_t>(g.order) << 55;
}

// {the first graph's number, whether canonical is new}; a new key is
// given `number`.
std::pair<std::int64_t, bool> isomorphic_copies::first_of(const graph& canonical, std::int64_t number) {
  if (canonical.order <= packed_key_order) {
    const auto [at, fresh] = small_.emplace(packed_key(canonical), number);
    return {at->second, fresh};
  }
  const auto [at, fresh] = large_.emplace(graph6::encode(canonical), number);
  return {at->second, fresh};
}

void isomorphic_copies::prefetch(const graph& canonical) const {
  if (canonical.order <= packed_key_order) small_.prefetch(packed_key(canonical));
}

bool isomorphic_copies::is_copy(const input_graph& g, const graph& canonical) {
  const auto [first, fresh] = first_of(canonical, g.number);
  if (fresh) return false;
  found_.push_back({g.number, g.line, first, g.g});
  return true;
}

}  // namespace spectral::search
