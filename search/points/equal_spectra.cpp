#include "points/equal_spectra.h"

#include <algorithm>
#include <cstring>

#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// FNV-1a over a row's bytes: rows of equal bytes meet in one run of the sort.
std::uint64_t row_hash(const double* row, int dimension) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(row);
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t k = 0; k < static_cast<std::size_t>(dimension) * sizeof(double); ++k) {
    h = (h ^ bytes[k]) * 1099511628211ull;
  }
  return h;
}

// Each graph's leader: the first graph before it in its run of equal hashes
// whose row has the same bytes and lies at exact distance 0.  A run is
// decided alone, so the runs are shared among threads; within a run the
// graphs are taken in the sorted order, so the leaders are the same on any
// number of threads.  Comparing needs exact spectra, which a screened
// table computes on demand (tens of microseconds each): at 10 vertices
// for Q about a million of them, half a minute on one thread.
std::vector<std::uint32_t> group_leaders(const search_points& table, int threads) {
  const std::size_t n = table.size();
  const int dim = table.dimension();
  const std::size_t row_bytes = static_cast<std::size_t>(dim) * sizeof(double);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> by_hash(n);
  for_each_range(threads, n, 4096, [&](std::size_t first, std::size_t last, int) {
    std::vector<double> row(static_cast<std::size_t>(dim));
    for (std::size_t g = first; g < last; ++g) {
      table.row(g, row.data());
      by_hash[g] = {row_hash(row.data(), dim), static_cast<std::uint32_t>(g)};
    }
  });
  std::sort(by_hash.begin(), by_hash.end());
  std::vector<std::uint32_t> leader(n);
  // The runs of more than one graph, as [begin, end) in by_hash.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t at = 0; at < n;) {
    std::size_t run_end = at + 1;
    while (run_end < n && by_hash[run_end].first == by_hash[at].first) ++run_end;
    if (run_end - at == 1) {
      leader[by_hash[at].second] = by_hash[at].second;
    } else {
      runs.emplace_back(at, run_end);
    }
    at = run_end;
  }
  for_each_range(threads, runs.size(), 64, [&](std::size_t first, std::size_t last, int) {
    std::vector<double> row(static_cast<std::size_t>(dim));
    std::vector<double> other(static_cast<std::size_t>(dim));
    std::vector<std::uint32_t> leaders;  // of the current run
    for (std::size_t r = first; r < last; ++r) {
      leaders.clear();
      for (std::size_t k = runs[r].first; k < runs[r].second; ++k) {
        const std::uint32_t g = by_hash[k].second;
        std::uint32_t found = g;
        if (!leaders.empty()) table.row(g, row.data());
        for (const std::uint32_t l : leaders) {
          table.row(l, other.data());
          if (std::memcmp(other.data(), row.data(), row_bytes) == 0 && table.distance(l, g) == 0) {
            found = l;
            break;
          }
        }
        if (found == g) leaders.push_back(g);
        leader[g] = found;
      }
    }
  });
  return leader;
}

}  // namespace

equal_spectra::equal_spectra(const search_points& table, int threads) : table_(table) {
  const std::size_t n = table.size();
  const std::vector<std::uint32_t> leader = group_leaders(table, threads);
  // Groups in the order of their first graphs (a leader is its group's
  // least index), members by place.  Counts and places fit in 32 bits as
  // the graphs' indices do (4 bytes a graph apiece while the table is
  // held beside them).
  std::vector<std::uint32_t> size_of(n, 0);
  for (std::size_t g = 0; g < n; ++g) ++size_of[leader[g]];
  std::vector<std::uint32_t> next(n, 0);
  std::uint32_t at = 0;
  for (std::size_t g = 0; g < n; ++g) {
    if (leader[g] != g) continue;
    first_.push_back(at);
    next[g] = at;
    at += size_of[g];
    pairs_within_groups_ += std::uint64_t{size_of[g]} * (size_of[g] - 1) / 2;
  }
  members_.resize(n);
  for (std::size_t g = 0; g < n; ++g) members_[next[leader[g]]++] = static_cast<std::uint32_t>(g);
}

}  // namespace spectral::search
