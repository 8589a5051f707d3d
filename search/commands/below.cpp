#include "commands/below.h"

namespace spectral::search {

namespace {

// The tools' tolerance, a double widened to long double.
const long double distance_tolerance = static_cast<long double>(1e-11);

task_share share_of(const cluster& ranks) { return {ranks.rank(), ranks.size()}; }

}  // namespace

long double below_bound(long double d) { return d - distance_tolerance; }

long double above_bound(long double d) { return d + distance_tolerance; }

std::vector<table_pair> pairs_below(const search_points& table, const kd_index& index, long double bound, int threads,
                                    task_share share, const pair_filter& wanted, const char* label,
                                    long double floor) {
  const double radius = static_cast<double>(bound) + table.slack();
  return pairs_within(table, index, radius, [bound, floor](long double d) { return d < bound && d > floor; }, share,
                      threads, label, wanted);
}

std::vector<table_pair> below_pairs(const search_points& table, const kd_index& index, const graph_names& names,
                                    long double d, int threads, const cluster& ranks, long double floor) {
  std::vector<table_pair> pairs = gathered(
      pairs_below(table, index, below_bound(d), threads, share_of(ranks), {}, "pairs below", floor), ranks);
  sort_pairs(pairs, names);
  return pairs;
}

std::uint64_t below_count(const search_points& table, const kd_index& index, long double d, int threads,
                          const cluster& ranks, long double floor) {
  const std::uint64_t mine =
      pairs_below(table, index, below_bound(d), threads, share_of(ranks), {}, "pairs below", floor).size();
  return sum_over_ranks(ranks, {mine})[0];
}

}  // namespace spectral::search
