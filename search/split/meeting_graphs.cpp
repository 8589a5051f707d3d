/*
 * Merges the records of one or two parts into a single list in canonical order, builds the table
 * from it, and marks beside each graph whether it came from the own part. The filter compares
 * those marks by index.
 */
#include "split/meeting_graphs.h"

#include <algorithm>
#include <utility>

#include "input/graph_names.h"
#include "parts/canonical_order.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

meeting_graphs graphs_of(const byte_buffer& own, const byte_buffer* other, bool from_geng) {
  std::vector<std::pair<records::record, bool>> both;
  records::reader mine(own, "a part");
  for (records::record r; mine.next(r);) both.emplace_back(r, true);
  if (other != nullptr) {
    records::reader theirs(*other, "a part");
    for (records::record r; theirs.next(r);) both.emplace_back(r, false);
  }
  const canonical_order order{from_geng};
  // Own records were read first, so a stable sort keeps them ahead of others the order holds
  // equal.
  std::stable_sort(both.begin(), both.end(), [&](const auto& a, const auto& b) { return order(a.first, b.first); });
  meeting_graphs met;
  for (const auto& [r, is_own] : both) {
    met.graphs.push_back(r);
    met.own.push_back(is_own);
  }
  graph_names unused(false);
  met.table = table_of(met.graphs, from_geng, unused);
  return met;
}

pair_filter across_parts(const meeting_graphs& met, const byte_buffer* other) {
  if (other == nullptr) return {};
  // With own = {true, false, true}, (0,1) and (1,2) pass, (0,2) does not.
  return [&met](std::uint32_t i, std::uint32_t j) { return met.own[i] != met.own[j]; };
}

}  // namespace spectral::search
