#include "commands/below.h"

#include <atomic>
#include <limits>

#include "commands/member_pairs.h"
#include "error.h"

namespace spectral::search {

namespace {

// The tools' tolerance, a double widened to long double.
const long double distance_tolerance = static_cast<long double>(1e-11);

task_share share_of(const cluster& ranks) { return {ranks.rank(), ranks.size()}; }

}  // namespace

long double below_bound(long double d) { return d - distance_tolerance; }

std::vector<table_pair> pairs_below(const search_points& table, const kd_index& index, long double bound, int threads,
                                    task_share share, const pair_filter& wanted, const char* label) {
  const double radius = static_cast<double>(bound) + table.slack();
  return pairs_within(table, index, radius, [bound](long double d) { return d < bound; }, share, threads, label,
                      wanted);
}

namespace {

// The group pairs of ranks' share below bound, refused past memory_bytes.
std::vector<table_pair> held_below(const equal_spectra& groups, const kd_index& index, long double bound,
                                   int threads, task_share share, std::uint64_t memory_bytes) {
  const std::uint64_t most = memory_bytes / held_pair_bytes;
  std::atomic<std::uint64_t> held{0};
  std::vector<std::vector<table_pair>> parts(static_cast<std::size_t>(threads));
  const double radius = static_cast<double>(bound) + groups.slack();
  for_pairs_within(groups, index, radius, [bound](long double d) { return d < bound; }, share, threads,
                   "pairs below", {}, [&](const table_pair& p, int worker) {
                     if (held.fetch_add(1, std::memory_order_relaxed) >= most) refuse_memory();
                     parts[static_cast<std::size_t>(worker)].push_back(p);
                   });
  std::vector<table_pair> all;
  all.reserve(held.load());
  for (std::vector<table_pair>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    std::vector<table_pair>().swap(part);
  }
  return all;
}

}  // namespace

void refuse_memory() {
  throw spectral::error::failure(
      "below: the pairs found would take more memory than --memory allows; use --count, a smaller distance or a "
      "larger --memory");
}

void below_pairs(const equal_spectra& groups, const kd_index& index, const graph_names& names, long double d,
                 int threads, const cluster& ranks, std::uint64_t memory_bytes,
                 const std::function<void(const table_pair&)>& emit) {
  const long double bound = below_bound(d);
  std::vector<table_pair> pairs =
      gathered(held_below(groups, index, bound, threads, share_of(ranks), memory_bytes), ranks);
  if (!ranks.is_root()) return;
  if (pairs.size() > memory_bytes / held_pair_bytes) refuse_memory();
  expand_pairs(groups, std::move(pairs), 0 < bound, names, std::numeric_limits<std::uint64_t>::max(), emit);
}

std::uint64_t below_count(const equal_spectra& groups, const kd_index& index, long double d, int threads,
                          const cluster& ranks) {
  const long double bound = below_bound(d);
  std::vector<std::uint64_t> found(static_cast<std::size_t>(threads), 0);
  const double radius = static_cast<double>(bound) + groups.slack();
  for_pairs_within(groups, index, radius, [bound](long double e) { return e < bound; }, share_of(ranks), threads,
                   "pairs below", {}, [&](const table_pair& p, int worker) {
                     found[static_cast<std::size_t>(worker)] += member_weight(groups, p);
                   });
  std::uint64_t mine = 0;
  for (const std::uint64_t n : found) mine += n;
  return sum_over_ranks(ranks, {mine})[0] + (0 < bound ? groups.pairs_within_groups() : 0);
}

}  // namespace spectral::search
