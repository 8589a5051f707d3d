// The search's one way to spread work over threads: base's run_in_parallel
// with ranges handed out as threads become free rather than one equal share
// each, because the cost of a graph's queries varies widely (a histogram row
// i costs n - i pairs; a radius query costs what the tree finds).
#ifndef SPECTRAL_SEARCH_POINTS_WORK_RANGES_H
#define SPECTRAL_SEARCH_POINTS_WORK_RANGES_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "parallel.h"
#include "progress.h"

namespace spectral::search {

// Calls task(first, last, worker) for consecutive ranges of [0, count) of at
// most `grain` indices; worker is 0 .. threads - 1, so a task may keep
// per-worker results without a lock.  The first exception a task throws
// stops the handing out and is rethrown here, after every thread has
// stopped.  With a meter, the units done (done_before plus the indices
// finished) are shown from the calling thread, which alone may draw.
template <typename Task>
void for_each_range(int threads, std::size_t count, std::size_t grain, Task&& task,
                    spectral::console::progress_meter* meter = nullptr, std::uint64_t done_before = 0) {
  if (threads < 1) threads = 1;
  if (grain == 0) grain = 1;
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> failed{false};
  spectral::run_in_parallel(threads, threads, [&](std::int64_t worker, std::int64_t) {
    try {
      for (;;) {
        if (failed.load(std::memory_order_relaxed)) return;
        const std::size_t first = next.fetch_add(grain);
        if (first >= count) return;
        const std::size_t last = std::min(count, first + grain);
        task(first, last, static_cast<int>(worker));
        const std::uint64_t now = done += last - first;
        if (meter != nullptr && worker == 0) meter->update(done_before + now);
      }
    } catch (...) {
      failed = true;
      throw;
    }
  });
}

}  // namespace spectral::search

#endif
