// The pairs of a split below listing held within memory: a rank's threads
// add the pairs they find, each holding its own up to its share of a
// budget; a thread whose pairs would pass it sorts them in the order of
// pairs (commands/pair_order.h) and writes them out as a run, a file of
// the rank's private spill directory.  Once every pair is in, what is
// still held is sorted into one more run, kept in memory, and the runs are
// merged into one stream in the order of pairs.  The rank holds the
// budget (16 MiB a thread at most: larger runs cost more than they save),
// a window on each run and nothing more, however many pairs there are.
//
// The order of pairs is total (two pairs differ in a graph, and no two
// graphs share a label), so the stream is the same however the pairs were
// cut into runs: by threads, budgets or ranks.
//
// A run file is sent pairs (pair_report.h: the distance's x87 slot, then
// the two labels) back to back in the order of pairs, and nothing else:
// the bytes a rank sends rank 0, so what a run holds goes on as it is.
// When there are more runs than may be merged at once, the first ones are
// merged into one run, as often as needed, before the stream begins.
//
// The directory ("spectral_search-pairs.<host>.<pid>" in the spill
// directory) is made when the runs are (by the thread that registers
// temporary files, files/interrupt_cleanup.h), so that the files the
// threads write later are removed on every way out, signals included; a
// directory that cannot be made is an error only once a run must be
// written.
#ifndef SPECTRAL_SEARCH_SPLIT_PAIR_RUNS_H
#define SPECTRAL_SEARCH_SPLIT_PAIR_RUNS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "commands/pair_order.h"
#include "directory.h"
#include "error.h"

namespace spectral::search {

// What the runs may take of a rank's memory.
struct pair_run_sizes {
  std::uint64_t held_bytes = 0;  // the pairs the threads hold together before they write runs
  std::size_t window_bytes = 0;  // the merge's window on each run file
  std::size_t widest_merge = 2;  // the most runs merged at once (at least 2)

  // The sizes for a rank within --memory: a quarter of it for the pairs
  // held, an eighth for the merge's windows, each at least 1 MiB, so that
  // a tiny --memory still writes runs of some thousands of pairs and
  // merges 16 of them at once.
  static pair_run_sizes within(std::uint64_t memory_bytes);
};

class pair_runs {
 public:
  // threads: the threads that add pairs, numbered from 0; spill_dir: the
  // directory the runs' own directory goes into; by_form: the order of
  // pairs of graphs from nauty-geng.
  pair_runs(int threads, const pair_run_sizes& sizes, const std::string& spill_dir, bool by_form);
  ~pair_runs();
  pair_runs(const pair_runs&) = delete;
  pair_runs& operator=(const pair_runs&) = delete;

  // From thread `thread` alone, any number of threads at once: the pair,
  // its labels' forms copied.  Throws spectral::error when a run cannot be
  // written.
  void add(int thread, const labelled_pair& p);

  // After the last add, on the thread that made the runs: sorts what is
  // held and merges runs until the rest can be merged at once.
  void finish();
  // After finish: the next pair in the order of pairs, false after the
  // last.  The pair's forms point into the runs' windows, valid until the
  // next call.
  bool next(labelled_pair& p);

  // The run files written so far, merged ones included.
  std::uint64_t runs_written() const { return written_.load(); }

 private:
  struct held_pairs {
    spectral::layout::bytes bytes;  // sent pairs, in the order found
    std::uint64_t count = 0;
  };
  class source;
  class run_reader;
  class held_reader;
  struct merge;

  // Writes the pairs next gives (in the order of pairs) as a new run file;
  // returns its name.
  std::string write_run(const std::function<bool(labelled_pair&)>& next);
  void merge_first_runs();

  pair_run_sizes sizes_;
  bool by_form_;
  std::vector<held_pairs> held_;  // by thread
  std::unique_ptr<files::private_directory> dir_;
  std::unique_ptr<spectral::error> no_dir_;  // why dir_ could not be made
  std::mutex runs_lock_;
  std::vector<std::string> runs_;  // files not yet merged
  std::atomic<std::uint64_t> written_{0};
  // After finish: the pairs held last (pointing into held_), sorted, and
  // the merge of everything.
  std::vector<labelled_pair> last_;
  std::unique_ptr<merge> merge_;
};

}  // namespace spectral::search

#endif
