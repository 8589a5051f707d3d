// Which share of a piece of work is the caller's: share `index` of `count`,
// the work being cut into tasks dealt to the shares in turn.  Callers that split work over ranks pass {rank, ranks}; one caller
// doing all the work passes the whole, {0, 1}.  The work never learns what
// the shares stand for.
#ifndef SPECTRAL_SEARCH_POINTS_TASK_SHARE_H
#define SPECTRAL_SEARCH_POINTS_TASK_SHARE_H

#include <cstddef>

namespace spectral::search {

struct task_share {
  int index = 0;
  int count = 1;

  // Whether task t (numbered from 0 in the work's fixed order) is this
  // share's: every count-th from index.
  bool holds(std::size_t t) const { return t % static_cast<std::size_t>(count) == static_cast<std::size_t>(index); }
};

// All of the work.
constexpr task_share whole_work{0, 1};

}  // namespace spectral::search

#endif
