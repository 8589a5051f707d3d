// What may watch a run in parts from outside: told when a rank is about to
// compute its first part, each time it has recorded one in the checkpoint,
// each time it has put one in its spill buckets (a run without a
// checkpoint), and when it is about to merge a below listing's runs.  The program installs none; its tests install one that stops
// a rank there (to resume a killed run, or to hold one rank while the
// others take the parts), so that the program itself holds no such hook.
#ifndef SPECTRAL_SEARCH_SPLIT_PART_OBSERVER_H
#define SPECTRAL_SEARCH_SPLIT_PART_OBSERVER_H

#include <cstdint>

namespace spectral::search {

class part_observer {
 public:
  virtual ~part_observer() = default;
  // Rank `rank` has been handed its first part and has not begun it.
  virtual void before_first_part(int rank) = 0;
  // Rank `rank` has written the `count`-th part it computed (1, 2, ...) to
  // the checkpoint, complete and under its final name.
  virtual void after_part_recorded(int rank, int count) = 0;
  // Rank `rank` holds the `count`-th part it computed in its spill buckets,
  // on disk if it outgrew --memory.
  virtual void after_part_held(int rank, int count) = 0;
  // Rank `rank` has found every pair of its share of a below listing, the
  // `runs` runs of those that outgrew --memory on its spill disk, and is
  // about to merge them.
  virtual void before_pairs_merged(int /*rank*/, std::uint64_t /*runs*/) {}
};

}  // namespace spectral::search

#endif
