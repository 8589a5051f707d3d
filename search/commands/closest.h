// closest K: for one graph of the researcher's, its K nearest graphs by the
// distance tools' distance (exact_spectrum.h) among candidates of its own
// order, every graph at the K-th distance listed too, and the graph itself
// (any candidate isomorphic to it, canonical_form.h) never among them.
#ifndef SPECTRAL_SEARCH_COMMANDS_CLOSEST_H
#define SPECTRAL_SEARCH_COMMANDS_CLOSEST_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "arithmetic/matrix_kind.h"

namespace spectral::search {

struct close_graph {
  long double distance;
  std::uint64_t candidate;  // its place among the candidates, from 0
  std::int64_t number;      // its number in its input
  graph g;
};

// The nearest candidates of one query, met one at a time.  Only those at
// d > floor count (--min: no_floor for every one).
class closest_finder {
 public:
  closest_finder(const graph& query, matrix_kind kind, std::uint64_t k,
                 long double floor = -std::numeric_limits<long double>::infinity());
  // The candidate's ticks (exact_spectrum_ticks of its matrix), computed
  // once for every query of its order.
  void consider(const graph& candidate, std::int64_t number, const std::int64_t* ticks, std::uint64_t place);
  int order() const { return query_.order; }
  // Nearest first, equal distances by place: the first K and every one
  // as near as the K-th.
  std::vector<close_graph> found();

 private:
  void prune();
  graph query_;
  std::uint64_t k_;
  long double floor_;
  std::vector<std::int64_t> ticks_;
  std::string form_;  // canonical, computed when a candidate at 0 is met
  std::vector<close_graph> kept_;
  long double worst_ = std::numeric_limits<long double>::infinity();
};

}  // namespace spectral::search

#endif
