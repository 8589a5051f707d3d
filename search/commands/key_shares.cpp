/*
 * Counts a graph's triangles, closed walks and degree powers from its adjacency bit rows, then
 * hashes the pair that suits the matrix kind and reduces it modulo the number of shares. Equal
 * pairs get equal shares; different pairs may collide.
 */
#include "commands/key_shares.h"

namespace spectral::search {

walk_counts::walk_counts(const graph& g) {
  std::int64_t common_on_edges = 0;  // 3t: each triangle on each of its edges
  for (int i = 0; i < g.order; ++i) {
    const std::uint64_t row = g.rows[static_cast<std::size_t>(i)];
    const std::int64_t d = __builtin_popcountll(row);
    degree_squares += d * d;
    degree_cubes += d * d * d;
    for (int j = i + 1; j < g.order; ++j) {
      const std::int64_t c = __builtin_popcountll(row & g.rows[static_cast<std::size_t>(j)]);
      // Doubled because j > i meets each unordered pair once; for a single triangle the pairs give
      // 6 and the degree squares 12, so 18.
      closed_4_walks += 2 * c * c;
      if ((row >> j & 1) != 0) common_on_edges += c;
    }
  }
  closed_4_walks += degree_squares;
  triangles = common_on_edges / 3;
}

namespace {

// splitmix64's finaliser: the two numbers spread over every share alike.
std::uint64_t mixed(std::int64_t a, std::int64_t b) {
  // Unsigned, so overflow wraps instead of being undefined.
  std::uint64_t z = static_cast<std::uint64_t>(a) * 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(b);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

int key_share(const walk_counts& counts, matrix_kind kind, int shares) {
  // Also keeps a zero or negative count out of the modulo below.
  if (shares <= 1) return 0;
  std::uint64_t h = 0;
  switch (kind) {
    case matrix_kind::adjacency:
    case matrix_kind::generalized:
      h = mixed(counts.triangles, counts.closed_4_walks);
      break;
    case matrix_kind::laplacian:
      h = mixed(counts.degree_squares, counts.degree_cubes - 6 * counts.triangles);
      break;
    case matrix_kind::signless_laplacian:
      h = mixed(counts.degree_squares, counts.degree_cubes + 6 * counts.triangles);
      break;
    default:
      return 0;
  }
  return static_cast<int>(h % static_cast<std::uint64_t>(shares));
}

}  // namespace spectral::search
