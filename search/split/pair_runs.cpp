#include "split/pair_runs.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "file_io.h"
#include "split/pair_report.h"

namespace spectral::search {

namespace {

constexpr std::uint64_t kib = 1024;

// What one held pair costs besides its bytes: its labelled form, which
// the sort of a run needs.
constexpr std::uint64_t sorted_pair_bytes = sizeof(labelled_pair);

// The most a thread holds, whatever the budget: a run of some 120,000
// pairs.  Beyond that a larger buffer only costs more (its growth copies
// it, every page of it is new, its sort leaves the caches) than merging a
// few more runs saves: 5 million pairs held whole took 9 to 14 s, written
// out in runs of this size and merged 4 s.
constexpr std::uint64_t largest_share = std::uint64_t{16} << 20;

}  // namespace

pair_run_sizes pair_run_sizes::within(std::uint64_t memory_bytes) {
  pair_run_sizes sizes;
  sizes.held_bytes = std::max<std::uint64_t>(memory_bytes / 4, 1024 * kib);
  const std::uint64_t merge_bytes = std::max<std::uint64_t>(memory_bytes / 8, 1024 * kib);
  // A window of 64 KiB at least, so that a run is read in blocks the disk
  // takes well; 256 runs at most, within any limit of open files.
  sizes.widest_merge = static_cast<std::size_t>(std::clamp<std::uint64_t>(merge_bytes / (64 * kib), 2, 256));
  sizes.window_bytes =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(merge_bytes / sizes.widest_merge, 64 * kib, 1024 * kib));
  return sizes;
}

// Where the merge takes pairs from: a run file, or the pairs held last.
class pair_runs::source {
 public:
  virtual ~source() = default;
  // The next pair, false after the last; its forms are valid until the
  // next call.
  virtual bool next(labelled_pair& p) = 0;
};

// A run file read through a window, refilled as the pairs in it are taken.
class pair_runs::run_reader : public source {
 public:
  run_reader(const std::string& name, std::size_t window) : file_(name), window_(window) {}

  bool next(labelled_pair& p) override {
    for (;;) {
      if (const std::size_t size = whole_sent_pair(window_.data() + at_, end_ - at_); size > 0) {
        read_sent_pair(window_, at_, p);
        at_ += size;
        return true;
      }
      // The rest of the window is a pair cut short: moved to the front,
      // and the window filled up behind it (widened, for a pair longer
      // than the window).
      std::memmove(window_.data(), window_.data() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
      if (end_ == window_.size()) window_.resize(2 * window_.size());
      const std::size_t got = file_.read_at(offset_, window_.data() + end_, window_.size() - end_);
      offset_ += got;
      end_ += got;
      if (got > 0) continue;
      if (end_ > 0) throw spectral::error::failure("a run of pairs in \"" + file_.name() + "\" ends cut short");
      return false;
    }
  }

 private:
  files::input_file file_;
  std::uint64_t offset_ = 0;
  spectral::layout::bytes window_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// The pairs held last, sorted in memory.
class pair_runs::held_reader : public source {
 public:
  explicit held_reader(const std::vector<labelled_pair>& pairs) : pairs_(pairs) {}
  bool next(labelled_pair& p) override {
    if (at_ == pairs_.size()) return false;
    p = pairs_[at_++];
    return true;
  }

 private:
  const std::vector<labelled_pair>& pairs_;
  std::size_t at_ = 0;
};

// The k-way merge of sorted sources: a heap of their next pairs.  A source
// is moved on only when the pair it gave has been used (at the next call),
// so that pair's forms stay valid meanwhile.
struct pair_runs::merge {
  struct head {
    labelled_pair pair;
    std::size_t source;
  };
  // The heap's order: the least pair on top; equal pairs (there are none
  // between sources of one rank) by source.
  struct comes_later {
    pair_order order;
    bool operator()(const head& a, const head& b) const {
      if (order(b.pair, a.pair)) return true;
      return !order(a.pair, b.pair) && a.source > b.source;
    }
  };

  merge(std::vector<std::unique_ptr<source>> all, bool by_form) : sources(std::move(all)), later{{by_form}} {
    for (std::size_t s = 0; s < sources.size(); ++s) advance(s);
  }

  bool next(labelled_pair& p) {
    if (given != none) advance(given);
    given = none;
    if (heads.empty()) return false;
    std::pop_heap(heads.begin(), heads.end(), later);
    p = heads.back().pair;
    given = heads.back().source;
    heads.pop_back();
    return true;
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  void advance(std::size_t s) {
    head h{{}, s};
    if (!sources[s]->next(h.pair)) return;
    heads.push_back(h);
    std::push_heap(heads.begin(), heads.end(), later);
  }

  std::vector<std::unique_ptr<source>> sources;
  comes_later later;
  std::vector<head> heads;
  std::size_t given = none;
};

pair_runs::pair_runs(int threads, const pair_run_sizes& sizes, const std::string& spill_dir, bool by_form)
    : sizes_(sizes), by_form_(by_form), held_(static_cast<std::size_t>(std::max(threads, 1))) {
  try {
    dir_ = std::make_unique<files::private_directory>(spill_dir + "/spectral_search-pairs." + files::process_tag(),
                                                      "the spill directory");
  } catch (const spectral::error& refused) {
    no_dir_ = std::make_unique<spectral::error>(refused);
  }
}

pair_runs::~pair_runs() {
  // The readers' files close before the directory goes.
  merge_.reset();
}

void pair_runs::add(int thread, const labelled_pair& p) {
  held_pairs& held = held_[static_cast<std::size_t>(thread)];
  append_sent_pair(held.bytes, p);
  ++held.count;
  const std::uint64_t share = std::min(sizes_.held_bytes / held_.size(), largest_share);
  if (held.bytes.size() + held.count * sorted_pair_bytes < share) return;
  std::vector<labelled_pair> pairs = read_sent_pairs(held.bytes, held.count);
  std::sort(pairs.begin(), pairs.end(), pair_order{by_form_});
  std::size_t at = 0;
  const std::string name = write_run([&](labelled_pair& q) {
    if (at == pairs.size()) return false;
    q = pairs[at++];
    return true;
  });
  std::lock_guard<std::mutex> guard(runs_lock_);
  runs_.push_back(name);
  held.bytes.clear();
  held.count = 0;
}

std::string pair_runs::write_run(const std::function<bool(labelled_pair&)>& next) {
  if (!dir_) throw *no_dir_;
  const std::string name = dir_->path() + "/run-" + std::to_string(written_.fetch_add(1));
  files::output_file out(name);
  spectral::layout::bytes one;
  for (labelled_pair p; next(p);) {
    one.clear();
    append_sent_pair(one, p);
    out.write(one.data(), one.size());
  }
  out.close();
  return name;
}

void pair_runs::merge_first_runs() {
  const std::size_t taken = std::min(sizes_.widest_merge, runs_.size());
  std::vector<std::unique_ptr<source>> readers;
  for (std::size_t r = 0; r < taken; ++r) readers.push_back(std::make_unique<run_reader>(runs_[r], sizes_.window_bytes));
  merge merged(std::move(readers), by_form_);
  const std::string name = write_run([&](labelled_pair& p) { return merged.next(p); });
  for (std::size_t r = 0; r < taken; ++r) files::remove_file(runs_[r]);
  runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(taken));
  runs_.push_back(name);
}

void pair_runs::finish() {
  // The pairs each thread still holds, in place.
  std::uint64_t count = 0;
  for (const held_pairs& held : held_) count += held.count;
  last_.reserve(static_cast<std::size_t>(count));
  for (const held_pairs& held : held_) {
    for (std::size_t at = 0; at < held.bytes.size();) {
      labelled_pair p;
      at = read_sent_pair(held.bytes, at, p);
      last_.push_back(p);
    }
  }
  std::sort(last_.begin(), last_.end(), pair_order{by_form_});
  const std::size_t in_memory = last_.empty() ? 0 : 1;
  while (runs_.size() + in_memory > sizes_.widest_merge) merge_first_runs();
  std::vector<std::unique_ptr<source>> sources;
  if (in_memory > 0) sources.push_back(std::make_unique<held_reader>(last_));
  for (const std::string& run : runs_) sources.push_back(std::make_unique<run_reader>(run, sizes_.window_bytes));
  merge_ = std::make_unique<merge>(std::move(sources), by_form_);
}

bool pair_runs::next(labelled_pair& p) { return merge_->next(p); }

}  // namespace spectral::search
