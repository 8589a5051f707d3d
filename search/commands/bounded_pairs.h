// The pairs of groups a search finds, held by the thread that found each
// until the search ends, within a budget of memory: a pair that would take
// the held ones past it ends the search with the caller's refusal.  The
// count is shared by the threads (one atomic increment a pair), the pairs
// are not, so the threads never wait for each other.  A search that needs
// only some of its pairs (farthest's K largest) cuts a thread's own list
// as it goes, and what it cuts is given back to the budget.
#ifndef SPECTRAL_SEARCH_COMMANDS_BOUNDED_PAIRS_H
#define SPECTRAL_SEARCH_COMMANDS_BOUNDED_PAIRS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "commands/near_pairs.h"

namespace spectral::search {

// What one group pair held costs: itself, and as much again while the
// vector it is in grows.
constexpr std::uint64_t held_pair_bytes = 2 * sizeof(table_pair);

class bounded_pairs {
 public:
  // refuse: called (and must throw) when a pair would pass memory_bytes.
  using refusal = void (*)(const char* what);
  bounded_pairs(int threads, std::uint64_t memory_bytes, refusal refuse, const char* what)
      : most_(memory_bytes / held_pair_bytes), parts_(static_cast<std::size_t>(threads)), refuse_(refuse), what_(what) {}

  // From thread `worker` alone, any number of threads at once.
  void add(const table_pair& p, int worker) {
    if (held_.fetch_add(1, std::memory_order_relaxed) >= most_) refuse_(what_);
    parts_[static_cast<std::size_t>(worker)].push_back(p);
  }

  // From thread `worker` alone: how many pairs it holds, and its list
  // handed to cut(list), which may drop pairs from it; returns how many
  // it holds after.
  std::size_t held_by(int worker) const { return parts_[static_cast<std::size_t>(worker)].size(); }
  template <class Cut>
  std::size_t cut(int worker, Cut&& cut) {
    std::vector<table_pair>& list = parts_[static_cast<std::size_t>(worker)];
    const std::size_t before = list.size();
    cut(list);
    held_.fetch_sub(before - list.size(), std::memory_order_relaxed);
    return list.size();
  }

  // How many pairs the budget holds at once.
  std::uint64_t most() const { return most_; }

  // After the last add: every pair, thread by thread, the threads' own
  // lists given up as they are copied.
  std::vector<table_pair> take_all() { return joined_in_thread_order(parts_); }

 private:
  std::uint64_t most_;
  std::atomic<std::uint64_t> held_{0};
  std::vector<std::vector<table_pair>> parts_;
  refusal refuse_;
  const char* what_;
};

}  // namespace spectral::search

#endif
