// closest K: for one graph of the researcher's, its K nearest graphs by the
// distance tools' distance (exact_spectrum.h) among candidates of its own
// order, every graph at the K-th distance listed too, and the graph itself
// (any candidate isomorphic to it, canonical_form.h) never among them.
//
// Under several ranks each considers its share of the candidates and rank
// 0 joins the answers: the K nearest of a union are among the K nearest
// (with ties) of its parts, since a part's K-th distance is never below
// the union's.  A rank's answers as bytes: for each query in order its
// entry count, then each entry (graph_entry_bytes.h) with the distance as
// its value and its place among all the candidates.
#ifndef SPECTRAL_SEARCH_COMMANDS_CLOSEST_H
#define SPECTRAL_SEARCH_COMMANDS_CLOSEST_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "arithmetic/matrix_kind.h"
#include "byte_layout.h"
#include "cluster/cluster.h"
#include "input/graph_input.h"
#include "progress_board.h"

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

// What closest is asked, beside its queries.
struct closest_question {
  matrix_kind kind = matrix_kind::signless_laplacian;
  std::uint64_t k = 1;
  long double floor = -std::numeric_limits<long double>::infinity();  // --min's bound, commands/below.h
  // Where the pass over the candidates is shown, in graphs met (of geng's
  // known number on each order); null: nowhere.  Not owned.
  spectral::console::progress_board* progress = nullptr;
};

// Every query's nearest graphs on as many vertices, in query order: among
// the graphs of `among`, or, when it is null, among all graphs of each
// query's order from nauty-geng.  Under several ranks each computes the
// spectra of its share of the candidates, those at places p with
// p % size == rank; every rank reads all of them, geng's whole output too,
// so that a candidate's place, which orders equal distances, is the same
// for every number of ranks (geng's res/mod would split that order), and
// rank 0 gets the whole answer, the others an empty list.
std::vector<std::vector<close_graph>> find_closest(const std::vector<graph>& queries, const closest_question& asked,
                                                   graph_input* among, const cluster& ranks);

// The K nearest of `all` and every one as near as the K-th, nearest first,
// equal distances by place.
std::vector<close_graph> nearest_of(std::vector<close_graph> all, std::uint64_t k);

// One rank's answers, query by query, as bytes (the layout above).
byte_buffer closest_answer_bytes(const std::vector<std::vector<close_graph>>& found);
// Every rank's answers read back and joined query by query (nearest_of);
// throws spectral::error (failure) for bytes cut short.
std::vector<std::vector<close_graph>> joined_closest(const std::vector<byte_buffer>& parts, std::size_t queries,
                                                     std::uint64_t k);

}  // namespace spectral::search

#endif
