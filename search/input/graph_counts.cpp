#include "input/graph_counts.h"

#include <numeric>
#include <string>
#include <vector>

#include "error.h"

namespace spectral::search {

namespace {

__extension__ typedef unsigned __int128 wide;

// The cycles a permutation whose cycles have the lengths `parts` makes on
// the unordered pairs of vertices: within a cycle of length a, (a - 1) / 2
// cycles of length a, and one of length a / 2 more where a is even (the
// pairs of opposite vertices); between cycles of lengths a and b, gcd(a, b)
// cycles of length lcm(a, b).
std::vector<int> pair_cycles(const std::vector<int>& parts) {
  std::vector<int> lengths;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int a = parts[i];
    for (int k = 0; k < (a - 1) / 2; ++k) lengths.push_back(a);
    if (a % 2 == 0) lengths.push_back(a / 2);
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const int g = std::gcd(a, parts[j]);
      for (int k = 0; k < g; ++k) lengths.push_back(a / g * parts[j]);
    }
  }
  return lengths;
}

// n! / prod_k (k^(j_k) j_k!): the permutations whose cycle type is `parts`
// (in non-increasing order).
wide permutations_of_type(const std::vector<int>& parts, int n) {
  wide count = 1;
  for (int k = 2; k <= n; ++k) count *= static_cast<wide>(k);
  for (std::size_t i = 0; i < parts.size();) {
    std::size_t j = i;
    while (j < parts.size() && parts[j] == parts[i]) ++j;
    for (std::size_t r = 1; r <= j - i; ++r) count /= static_cast<wide>(parts[i]) * static_cast<wide>(r);
    i = j;
  }
  return count;
}

// Adds, for every partition of `left` into parts of at most `largest` after
// `parts`, its weighted coefficient of x^m.
void add_partitions(int n, int m, int left, int largest, std::vector<int>& parts, wide& total) {
  if (left == 0) {
    // [x^m] prod (1 + x^l): the subsets of the pair cycles whose lengths
    // sum to m.
    std::vector<wide> ways(static_cast<std::size_t>(m) + 1, 0);
    ways[0] = 1;
    for (const int l : pair_cycles(parts)) {
      for (int s = m; s >= l; --s) ways[static_cast<std::size_t>(s)] += ways[static_cast<std::size_t>(s - l)];
    }
    total += permutations_of_type(parts, n) * ways[static_cast<std::size_t>(m)];
    return;
  }
  for (int a = std::min(left, largest); a >= 1; --a) {
    parts.push_back(a);
    add_partitions(n, m, left - a, a, parts, total);
    parts.pop_back();
  }
}

}  // namespace

std::uint64_t graphs_with_edges(int n, int m) {
  if (n < 1 || n > graph_counts_max_order) {
    throw error::failure("graphs are counted on 1 to 15 vertices, not " + std::to_string(n));
  }
  if (m < 0 || m > n * (n - 1) / 2) return 0;
  wide total = 0;
  std::vector<int> parts;
  add_partitions(n, m, n, n, parts, total);
  wide factorial = 1;
  for (int k = 2; k <= n; ++k) factorial *= static_cast<wide>(k);
  return static_cast<std::uint64_t>(total / factorial);
}

}  // namespace spectral::search
