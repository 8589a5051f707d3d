// One way to split work across threads: run_in_parallel(threads, count, job)
// calls job(begin, end) on disjoint ranges that cover [0, count), one range
// per thread, and returns when all are done.  An exception thrown by any job
// is carried back and rethrown on the calling thread (the first one, when
// several throw), so a failure in a helper thread never ends the program.
#ifndef SPECTRAL_BASE_PARALLEL_H
#define SPECTRAL_BASE_PARALLEL_H

#include <sched.h>

#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace spectral {

// The threads the passes use by default: the cores this process may run on,
// at least one.  hardware_concurrency() counts the machine's cores, which
// on a machine shared through taskset or a scheduler's cpuset is more than
// the process is given (8 where 2 are allowed), and more threads than cores
// only contend; the affinity mask is what the scheduler will honour.
inline int default_thread_count() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int cores = CPU_COUNT(&allowed);
    if (cores > 0) return cores;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// Range k of `parts` equal shares of [0, count): [count*k/parts, count*(k+1)/parts).
inline std::int64_t share_start(std::int64_t count, int parts, int k) {
  // count = q * parts + r, so count * k / parts = q * k + r * k / parts, and
  // r * k stays far below the range of the type.
  return count / parts * k + count % parts * k / parts;
}

template <typename Job>
void run_in_parallel(int threads, std::int64_t count, Job&& job) {
  if (threads < 1) threads = 1;
  if (count < threads) threads = count > 0 ? static_cast<int>(count) : 1;
  if (threads == 1) {
    job(std::int64_t{0}, count);
    return;
  }
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto guarded = [&](std::int64_t begin, std::int64_t end) {
    try {
      job(begin, end);
    } catch (...) {
      std::lock_guard<std::mutex> guard(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  for (int k = 1; k < threads; ++k) {
    helpers.emplace_back(guarded, share_start(count, threads, k), share_start(count, threads, k + 1));
  }
  guarded(0, share_start(count, threads, 1));
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace spectral

#endif
