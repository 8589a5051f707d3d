/*
 * Turns the index's candidate pairs into pairs with exact distances, then collects, orders and
 * hands them on. Filtering and measuring happen inside the worker threads, each filling a list of
 * its own; the lists are joined, sent between ranks as fixed-size records, sorted by label and
 * passed to the sink. Until sort_pairs has run, the order reflects only how the work was divided,
 * so write_pairs must come after it.
 */
#include "commands/near_pairs.h"

#include <algorithm>
#include <limits>

#include "error.h"

namespace spectral::search {

void for_pairs_within(const search_points& table, const kd_index& index, double radius,
                      const std::function<bool(long double)>& keep, task_share share, int threads, const char* label,
                      const pair_filter& wanted, const std::function<void(const table_pair&, int)>& take) {
  index.pairs_within(radius, threads, share, [&](std::uint32_t i, std::uint32_t j, int worker) {
    // An empty std::function throws when called, so it is tested first. The filter runs before the
    // exact distance to spare that computation for unwanted pairs.
    if (wanted && !wanted(i, j)) return;
    const long double d = table.distance(i, j);
    if (keep(d)) take({i, j, d}, worker);
  }, label);
}

std::vector<table_pair> pairs_within(const search_points& table, const kd_index& index, double radius,
                                     const std::function<bool(long double)>& keep, task_share share, int threads,
                                     const char* label, const pair_filter& wanted) {
  // One list for each worker lets the threads append without a lock; take relies on worker being
  // below threads.
  std::vector<std::vector<table_pair>> parts(static_cast<std::size_t>(threads));
  for_pairs_within(table, index, radius, keep, share, threads, label, wanted,
                   [&](const table_pair& p, int worker) { parts[static_cast<std::size_t>(worker)].push_back(p); });
  return joined_in_thread_order(parts);
}

std::vector<table_pair> joined_in_thread_order(std::vector<std::vector<table_pair>>& lists) {
  std::size_t size = 0;
  for (const std::vector<table_pair>& list : lists) size += list.size();
  std::vector<table_pair> all;
  all.reserve(size);
  for (std::vector<table_pair>& list : lists) {
    all.insert(all.end(), list.begin(), list.end());
    // Swapping with an empty vector releases the memory, where clear would keep the capacity; the
    // caller's lists end up empty.
    std::vector<table_pair>().swap(list);
  }
  return all;
}

void append_table_pair(spectral::layout::bytes& out, const table_pair& p) {
  const std::size_t at = out.size();
  out.resize(at + table_pair_bytes::size);
  // Indices above 2^31 - 1 travel as negative numbers and are cast back on reading: 3000000000 is
  // sent as -1294967296.
  spectral::layout::put_int32(out.data() + at + table_pair_bytes::first_offset, static_cast<std::int32_t>(p.first));
  spectral::layout::put_int32(out.data() + at + table_pair_bytes::second_offset, static_cast<std::int32_t>(p.second));
  spectral::layout::put_extended(out.data() + at + table_pair_bytes::distance_offset, p.distance);
}

std::vector<table_pair> read_table_pairs(const spectral::layout::bytes& in) {
  std::vector<table_pair> pairs;
  pairs.reserve(in.size() / table_pair_bytes::size);
  // Only whole records are read: 50 bytes give two pairs, and the last 2 bytes are ignored.
  for (std::size_t at = 0; at + table_pair_bytes::size <= in.size(); at += table_pair_bytes::size) {
    const unsigned char* p = in.data() + at;
    pairs.push_back({static_cast<std::uint32_t>(spectral::layout::get_int32(p + table_pair_bytes::first_offset)),
                     static_cast<std::uint32_t>(spectral::layout::get_int32(p + table_pair_bytes::second_offset)),
                     spectral::layout::get_extended(p + table_pair_bytes::distance_offset)});
  }
  return pairs;
}

std::vector<table_pair> gathered(std::vector<table_pair> mine, const cluster& ranks) {
  if (ranks.size() == 1) return mine;
  spectral::layout::bytes bytes;
  bytes.reserve(mine.size() * table_pair_bytes::size);
  for (const table_pair& p : mine) append_table_pair(bytes, p);
  // The records now hold everything, so the pairs are freed before the gather needs memory of its
  // own.
  std::vector<table_pair>().swap(mine);
  std::vector<table_pair> all;
  for (const byte_buffer& theirs : ranks.gather(bytes)) {
    const std::vector<table_pair> pairs = read_table_pairs(theirs);
    all.insert(all.end(), pairs.begin(), pairs.end());
  }
  return all;
}

void sort_pairs(std::vector<table_pair>& pairs, const graph_names& names) {
  const pair_order order{false};
  std::sort(pairs.begin(), pairs.end(), [&](const table_pair& a, const table_pair& b) {
    // Compares labels, not table indices, so the result follows the names given to the graphs.
    return order({a.distance, label_of(names, a.first), label_of(names, a.second)},
                 {b.distance, label_of(names, b.first), label_of(names, b.second)});
  });
}

void write_pairs(const std::vector<table_pair>& sorted, std::size_t most, const graph_names& names, pair_sink& sink) {
  for (std::size_t k = 0; k < sorted.size() && k < most; ++k) {
    const table_pair& p = sorted[k];
    sink.pair({p.distance, label_of(names, p.first), label_of(names, p.second)});
  }
}

void check_table_size(const search_points& table) {
  // Pairs hold 32-bit indices. A table of exactly 4,294,967,295 graphs still passes, its last
  // index being 4,294,967,294.
  if (table.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw spectral::error::failure("more than 4,294,967,295 graphs");
  }
}

}  // namespace spectral::search
