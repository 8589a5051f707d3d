// A fixed set of worker threads that run index ranges of one job at a time.
// The first exception a task throws is carried back to the caller of run(),
// after every worker has finished its part.
#ifndef SEARCH_THREAD_POOL_H
#define SEARCH_THREAD_POOL_H

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace spectral_search {

class thread_pool {
 public:
  // threads >= 1; the calling thread is one of them, so threads - 1 are made.
  explicit thread_pool(int threads);
  ~thread_pool();
  thread_pool(const thread_pool&) = delete;
  thread_pool& operator=(const thread_pool&) = delete;

  int size() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls task(first, last, worker) for consecutive ranges of [0, count) of
  // at most `grain` indices, handed out as workers become free; worker is
  // 0 .. size() - 1, so a task may keep per-worker results without a lock.
  void run(std::size_t count, std::size_t grain,
           const std::function<void(std::size_t, std::size_t, int)>& task);

 private:
  void work(int worker);
  void take_ranges(int worker);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(std::size_t, std::size_t, int)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t grain_ = 1;
  std::size_t next_ = 0;
  int busy_ = 0;
  unsigned long generation_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace spectral_search

#endif
