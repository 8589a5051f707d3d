// neighbours: for every graph its nearest other graph(s), the least exact
// distance to another graph and every graph at it, with a summary of the
// largest and the least of those distances.
//
// A graph's nearest graphs are found from the double distance to its
// nearest other graph: the least exact distance is at most that plus the
// slack, so every graph at it lies within the double distance plus twice
// the slack, and the exact distance decides among those.
#ifndef SPECTRAL_SEARCH_COMMANDS_NEIGHBOURS_H
#define SPECTRAL_SEARCH_COMMANDS_NEIGHBOURS_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/pair_order.h"
#include "input/graph_names.h"
#include "points/kd_index.h"
#include "points/search_points.h"

namespace spectral::search {

struct nearest_mates {
  long double distance = std::numeric_limits<long double>::infinity();
  std::vector<std::uint32_t> mates;  // table indices, ascending; none for a graph alone
};

// The nearest other graphs in the table of each of `graphs` (table
// indices), in their order; label (if any) names the progress shown.  With
// a floor (--min), the nearest at exact distance above it: the nearest
// graph at a double distance beyond the floor and the slack bounds that
// distance, and one radius query from it holds every graph at it.
std::vector<nearest_mates> nearest_mates_of(const search_points& table, const kd_index& index,
                                            const std::vector<std::uint32_t>& graphs, int threads,
                                            const char* label,
                                            long double floor = -std::numeric_limits<long double>::infinity());

// The graphs whose distance to a nearest graph is the largest and the
// least, each the first in the order of graphs among equals.
struct nearest_extremes {
  struct extreme {
    bool found = false;
    long double distance = 0;
    graph_label graph;
    // Takes the graph if it lies further out (larger or, not larger,
    // smaller), or as far and earlier in the order.
    void consider(long double d, const graph_label& g, bool larger, const graph_order& order);
  };
  extreme largest;
  extreme smallest;
  void consider(long double distance, const graph_label& graph, const graph_order& order) {
    largest.consider(distance, graph, true, order);
    smallest.consider(distance, graph, false, order);
  }
};

// Where neighbours' answers go: the program's printer, on rank 0 only.
class neighbour_sink {
 public:
  virtual ~neighbour_sink() = default;
  // First: the number of graphs and the extremes (none found: no graph
  // has another).
  virtual void summary(std::uint64_t graphs, const nearest_extremes& extremes) = 0;
  // Then every graph with a mate, in the order of graphs.
  virtual void graph(const graph_label& graph, const std::vector<graph_label>& mates, long double distance) = 0;
};

// neighbours over a table every rank holds, each rank answering its rows:
// on rank 0 every graph's answer, by table index (an empty list
// elsewhere).  Collective.
std::vector<nearest_mates> neighbours_of(const search_points& table, const kd_index& index, int threads,
                                         const cluster& ranks,
                                         long double floor = -std::numeric_limits<long double>::infinity());

// A table's answers, by table index, to the sink, the table's graphs
// listed by place.
void write_neighbours(const std::vector<nearest_mates>& answers, const graph_names& names, neighbour_sink& sink);

// A graph's answer as rank 0 receives it from the others: the graph, the
// number of mates m, the distance, then the mates; 24 + 4 m bytes.
namespace answer_bytes {
constexpr std::size_t graph_offset = 0;      // int32, the table index
constexpr std::size_t mates_offset = 4;      // int32, m
constexpr std::size_t distance_offset = 8;   // x87 slot
constexpr std::size_t first_mate_offset = distance_offset + spectral::layout::slot_size;  // int32 each
constexpr std::size_t mate_size = 4;
static_assert(first_mate_offset == 24, "an answer's mates follow its 24 fixed bytes");
}  // namespace answer_bytes

void append_answer(spectral::layout::bytes& out, std::uint32_t graph, const nearest_mates& answer);
// Reads the answer at `at`; returns where the next one begins.
std::size_t read_answer(const spectral::layout::bytes& in, std::size_t at, std::uint32_t& graph, nearest_mates& answer);

}  // namespace spectral::search

#endif
