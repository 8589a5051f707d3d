/*
 * Groups the graphs of an input by equal polynomial key. Batches are read in turn and their keys
 * computed in parallel; a sort of graph indices then brings equal keys side by side, and one pass
 * cuts them into classes. Keys and numbers are parallel lists in input order, kept for the whole
 * input, since a class can span batches.
 */
#include "commands/library_api.h"

#include <algorithm>
#include <string>

#include "arithmetic/char_poly.h"
#include "points/work_ranges.h"

namespace spectral::search::library {

std::vector<std::vector<std::int64_t>> cospectral_classes(graph_input& input, matrix_kind kind, int threads) {
  std::vector<std::string> keys;
  std::vector<std::int64_t> numbers;
  std::vector<input_graph> batch;
  while (input.next_batch(batch, 16384)) {
    const std::size_t start = keys.size();
    // Grown before the threads start, so each writes only its own slots and no string moves under
    // another thread.
    keys.resize(start + batch.size());
    for_each_range(threads, batch.size(), 256, [&](std::size_t first, std::size_t last, int) {
      std::vector<unsigned char> key;
      for (std::size_t k = first; k < last; ++k) {
        key.clear();
        append_poly_key(batch[k].g, kind, key);
        keys[start + k].assign(key.begin(), key.end());
      }
    });
    for (const input_graph& g : batch) numbers.push_back(g.number);
  }
  std::vector<std::uint32_t> order(keys.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return keys[a] != keys[b] ? keys[a] < keys[b] : a < b;
  });
  std::vector<std::vector<std::uint32_t>> classes;
  // Sorted keys A A B C C give the runs 0-2, 2-3 and 3-5; the run of B alone is dropped.
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    while (end < order.size() && keys[order[end]] == keys[order[start]]) ++end;
    if (end - start >= 2) classes.emplace_back(order.begin() + start, order.begin() + end);
    start = end;
  }
  std::sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
  std::vector<std::vector<std::int64_t>> named;
  named.reserve(classes.size());
  for (const auto& members : classes) {
    named.emplace_back();
    for (const std::uint32_t g : members) named.back().push_back(numbers[g]);
  }
  return named;
}

}  // namespace spectral::search::library
