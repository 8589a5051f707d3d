// The pairs of one table's graphs that below and nearest examine: found
// through the kd index within a radius in double, kept on their exact
// distance, brought to rank 0 when the table's work is shared over ranks,
// put in the order of pairs (pair_order.h) and handed to a pair_sink.
#ifndef SPECTRAL_SEARCH_COMMANDS_NEAR_PAIRS_H
#define SPECTRAL_SEARCH_COMMANDS_NEAR_PAIRS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/pair_order.h"
#include "input/graph_names.h"
#include "points/kd_index.h"
#include "points/search_points.h"
#include "points/task_share.h"

namespace spectral::search {

struct table_pair {
  std::uint32_t first;  // the earlier graph in the table
  std::uint32_t second;
  long double distance;
};

// Where pairs go once found: the program's printer, on rank 0 only.
class pair_sink {
 public:
  virtual ~pair_sink() = default;
  // below --count: the number of pairs, in place of the pairs.
  virtual void count(std::uint64_t pairs) = 0;
  // The next pair in the order of pairs.
  virtual void pair(const labelled_pair& p) = 0;
};

// Which candidate pairs (i, j), i < j, are wanted at all, before their exact
// distance is computed; empty: every one.
using pair_filter = std::function<bool(std::uint32_t, std::uint32_t)>;

// Calls take(pair, worker) for every pair (i, j), i < j, of share's tasks
// of the join whose double distance is below radius, that the filter
// wants, and whose exact distance d passes keep(d), worker being the
// thread (0 .. threads - 1) that found it.
void for_pairs_within(const search_points& table, const kd_index& index, double radius,
                      const std::function<bool(long double)>& keep, task_share share, int threads, const char* label,
                      const pair_filter& wanted, const std::function<void(const table_pair&, int)>& take);

// Every pair (i, j), i < j, of share's tasks of the join, whose double
// distance is below radius, that the filter wants, and whose exact
// distance d passes keep(d); unsorted.  label names the progress shown.
std::vector<table_pair> pairs_within(const search_points& table, const kd_index& index, double radius,
                                     const std::function<bool(long double)>& keep, task_share share, int threads,
                                     const char* label, const pair_filter& wanted = {});

// The pairs each thread found, list after list in thread order, each
// list given up as it is copied.
std::vector<table_pair> joined_in_thread_order(std::vector<std::vector<table_pair>>& lists);

// A pair of a table as rank 0 receives it from the others, 24 bytes:
namespace table_pair_bytes {
constexpr std::size_t first_offset = 0;      // int32, the table index
constexpr std::size_t second_offset = 4;     // int32
constexpr std::size_t distance_offset = 8;   // x87 slot
constexpr std::size_t size = distance_offset + spectral::layout::slot_size;
static_assert(size == 24, "a table pair is 24 bytes on the wire");
}  // namespace table_pair_bytes

void append_table_pair(spectral::layout::bytes& out, const table_pair& p);
std::vector<table_pair> read_table_pairs(const spectral::layout::bytes& in);

// Every rank's pairs on rank 0 (an empty list elsewhere).  Collective.
std::vector<table_pair> gathered(std::vector<table_pair> mine, const cluster& ranks);

// Puts pairs in the order of pairs (a table's graphs are listed by place;
// a split run numbers the graphs of nauty-geng in their order of forms).
void sort_pairs(std::vector<table_pair>& pairs, const graph_names& names);

// The first `most` of sorted pairs, to the sink.
void write_pairs(const std::vector<table_pair>& sorted, std::size_t most, const graph_names& names, pair_sink& sink);

// The table's graphs must be numbered in 32 bits; throws spectral::error
// (a failure) otherwise.
void check_table_size(const search_points& table);

}  // namespace spectral::search

#endif
