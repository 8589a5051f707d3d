/*
 * Splits one job over an index range between the calling thread and the workers. run() publishes
 * the job under the mutex and raises the generation number; a worker that sees a new number draws
 * ranges from the shared cursor until none is left, then counts itself out. Since the job's fields
 * are shared, calls to run() must not overlap.
 */
#include "thread_pool.h"

namespace spectral_search {

thread_pool::thread_pool(int threads) {
  for (int k = 1; k < threads; ++k) workers_.emplace_back([this, k] { work(k); });
}

thread_pool::~thread_pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void thread_pool::take_ranges(int worker) {
  for (;;) {
    std::size_t first = 0;
    std::size_t last = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // After a failure the remaining ranges are dropped.
      if (next_ >= count_ || failure_) return;
      first = next_;
      // Comparing what is left with the grain, instead of adding first, cannot overflow for a huge
      // grain. A count of 10 with grain 4 gives 0-4, 4-8 and 8-10.
      last = count_ - first < grain_ ? count_ : first + grain_;
      next_ = last;
    }
    try {
      (*task_)(first, last, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

void thread_pool::work(int worker) {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    take_ranges(worker);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
    }
    done_.notify_all();
  }
}

void thread_pool::run(std::size_t count, std::size_t grain,
                      const std::function<void(std::size_t, std::size_t, int)>& task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    count_ = count;
    grain_ = grain == 0 ? 1 : grain;
    next_ = 0;
    failure_ = nullptr;
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  take_ranges(0);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits even for workers that drew nothing: a late one would otherwise meet a dead task or the
    // next job's fields.
    done_.wait(lock, [&] { return busy_ == 0; });
    failure = failure_;
    failure_ = nullptr;
    task_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace spectral_search
