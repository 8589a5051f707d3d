#include "external_sort.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "chunk_sort.h"
#include "error.h"
#include "interrupt_cleanup.h"
#include "progress.h"

namespace spectral::runs {

using console::progress_meter;
using files::input_file;
using files::output_file;

namespace {

constexpr std::size_t record_size = records::result_record_size;
// Memory for the merge's windows on the chunk files, beside the buffer.
constexpr std::int64_t merge_window_bytes = 16 << 20;
constexpr std::int64_t output_block_records = (8 << 20) / record_size;

std::string chunk_file_name(std::size_t chunk) { return "sort_chunk_" + std::to_string(chunk) + ".tmp"; }

void create_empty(const char* name) {
  output_file file(name, 0);
  file.close();
}

// A chunk set aside in a file is written compactly when every one of its
// records has zeros in bytes 8-15 and 26-31, as the counting pass writes
// them: bytes 0-7 and the ten key bytes, 18 bytes a record instead of 32.
constexpr std::size_t compact_size = 8 + layout::extended_bytes;

bool compactable(const result_record* records_begin, std::int64_t count) {
  static const unsigned char zeros[8] = {};
  for (std::int64_t i = 0; i < count; ++i) {
    const unsigned char* bytes = records_begin[i].bytes;
    if (std::memcmp(bytes + 8, zeros, 8) != 0 || std::memcmp(bytes + 26, zeros, 6) != 0) return false;
  }
  return true;
}

// Packs the records in place; record i ends up at byte 18 i, and no record
// is overwritten before it has been moved.
void pack(result_record* records_begin, std::int64_t count) {
  unsigned char* out = records_begin[0].bytes;
  for (std::int64_t i = 0; i < count; ++i) {
    const unsigned char* in = records_begin[i].bytes;
    std::memmove(out + i * compact_size, in, 8);
    std::memmove(out + i * compact_size + 8, in + records::key_offset, layout::extended_bytes);
  }
}

void unpack(const unsigned char* packed, std::int64_t count, result_record* out) {
  for (std::int64_t i = 0; i < count; ++i) {
    unsigned char* bytes = out[i].bytes;
    std::memset(bytes, 0, records::result_record_size);
    std::memcpy(bytes, packed + i * compact_size, 8);
    std::memcpy(bytes + records::key_offset, packed + i * compact_size + 8, layout::extended_bytes);
  }
}

// A sorted chunk being merged: a window of its records in memory, refilled
// from its file (or the whole chunk, for the one still in the buffer).
struct merge_cursor {
  const input_file* file;  // null for the chunk held in the buffer
  bool compact;
  std::int64_t chunk;      // position of the chunk in the input
  std::int64_t next_index;
  std::int64_t total;
  result_record* window;
  std::int64_t capacity;
  std::vector<unsigned char>* staging;  // for unpacking compact chunks
  std::int64_t position = 0;
  std::int64_t length = 0;

  bool refill() {
    if (file == nullptr) return false;
    const std::int64_t count = std::min(capacity, total - next_index);
    position = 0;
    length = count > 0 ? count : 0;
    if (length == 0) return false;
    if (compact) {
      file->read_exactly(static_cast<std::uint64_t>(next_index) * compact_size, staging->data(),
                         static_cast<std::size_t>(count) * compact_size);
      unpack(staging->data(), count, window);
    } else {
      file->read_exactly(static_cast<std::uint64_t>(next_index) * record_size, window,
                         static_cast<std::size_t>(count) * record_size);
    }
    next_index += count;
    return true;
  }
  const result_record& front() const { return window[position]; }
};

// The merge order: ascending key, and of equal keys the record of the later
// chunk first.  The two sorted runs of one chunk share its number: between
// them, equal keys come in the order the heap's own steps give, which is
// deterministic, and which merge_items() repeats step for step.
struct merge_head {
  sortable_key key;
  std::int64_t chunk;
  merge_cursor* cursor;
};
struct comes_later {
  bool operator()(const merge_head& left, const merge_head& right) const {
    if (right.key < left.key) return true;
    if (left.key < right.key) return false;
    return left.chunk < right.chunk;
  }
};

void merge(std::vector<merge_cursor>& cursors, output_file& out, progress_meter& progress) {
  std::priority_queue<merge_head, std::vector<merge_head>, comes_later> heads;
  for (merge_cursor& cursor : cursors) {
    if (cursor.length > 0) heads.push(merge_head{sortable_key_of(cursor.front()), cursor.chunk, &cursor});
  }
  std::vector<result_record> block(static_cast<std::size_t>(output_block_records));
  std::int64_t used = 0;
  std::uint64_t written = 0;
  while (!heads.empty()) {
    merge_head head = heads.top();
    heads.pop();
    merge_cursor& cursor = *head.cursor;
    // Take every record of this chunk that still comes before the next head.
    const bool alone = heads.empty();
    const merge_head* rival = alone ? nullptr : &heads.top();
    for (;;) {
      block[static_cast<std::size_t>(used++)] = cursor.front();
      if (used == output_block_records) {
        out.write(block.data(), static_cast<std::size_t>(used) * record_size);
        written += static_cast<std::uint64_t>(used);
        used = 0;
        progress.update(written);
      }
      ++cursor.position;
      if (cursor.position >= cursor.length && !cursor.refill()) break;
      head.key = sortable_key_of(cursor.front());
      if (!alone && comes_later()(head, *rival)) {
        heads.push(head);
        break;
      }
    }
  }
  out.write(block.data(), static_cast<std::size_t>(used) * record_size);
}

// ------------------------------------------------ the sort of keys alone

constexpr std::size_t item_size = sizeof(keyed_item);

void put_index(unsigned char* at, std::int64_t index) {
  const std::uint64_t bits = static_cast<std::uint64_t>(index);
  for (int b = 0; b < 6; ++b) at[b] = static_cast<unsigned char>(bits >> (8 * b));
}
std::int64_t get_index(const unsigned char* at) {
  std::uint64_t bits = 0;
  for (int b = 5; b >= 0; --b) bits = bits << 8 | at[b];
  return static_cast<std::int64_t>(bits);
}

// The key of an item as the merge compares it: sortable_key_of() of the
// record it stands for, -0 folded into +0.
sortable_key merge_key_of(const keyed_item& item) {
  sortable_key bits = key_bits(item.bytes);
  if (bits.high == 0x7FFF && bits.low == ~std::uint64_t{0}) return sortable_key{0x8000, 0};  // -0
  return bits;
}

// Result records from sorted items: the key back in its own form, the
// input index where the payload goes, and then the payloads.
void items_to_records(const keyed_item* items, std::int64_t count, result_record* out, const payload_source& source) {
  for (std::int64_t i = 0; i < count; ++i) {
    unsigned char* bytes = out[i].bytes;
    std::memset(bytes, 0, record_size);
    std::memcpy(bytes + records::key_offset, items[i].bytes, layout::extended_bytes);
    from_sortable(bytes + records::key_offset);
    const std::uint64_t index = static_cast<std::uint64_t>(get_index(items[i].bytes + item_index_offset));
    for (int b = 0; b < 8; ++b) bytes[b] = static_cast<unsigned char>(index >> (8 * b));
  }
  source.fill_payloads(out, count);
}

// Runs of items in set-aside chunk files, read by a helper thread one
// window ahead of the merge: each run has two windows, the merge takes from
// one while the other is filled.
class read_ahead {
 public:
  struct run {
    const input_file* file;
    std::int64_t next;  // the first item not yet read
    std::int64_t end;
    keyed_item* windows[2];
    int current = 0;
    std::int64_t spare_length = 0;
    bool spare_ready = false;
  };

  read_ahead(std::vector<run> runs, std::int64_t capacity) : runs_(std::move(runs)), capacity_(capacity) {
    thread_ = std::thread([this] { serve(); });
  }
  ~read_ahead() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  std::size_t size() const { return runs_.size(); }

  // The run's next window, and how many items it holds; 0 at the end of the
  // run.  The window is the merge's until the next call for the same run.
  keyed_item* next_window(std::size_t k, std::int64_t& length) {
    std::unique_lock<std::mutex> guard(lock_);
    run& r = runs_[k];
    changed_.wait(guard, [&] { return r.spare_ready || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    r.spare_ready = false;
    r.current ^= 1;
    length = r.spare_length;
    if (length == 0) return nullptr;
    if (r.next < r.end) {
      requests_.push_back(k);
      changed_.notify_all();
    } else {
      r.spare_length = 0;
      r.spare_ready = true;
    }
    return r.windows[r.current];
  }

  // Starts reading: the first window of every run goes to its spare slot,
  // so the first next_window() hands it over.
  void start() {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t k = 0; k < runs_.size(); ++k) {
      runs_[k].current = 1;
      if (runs_[k].next < runs_[k].end) {
        requests_.push_back(k);
      } else {
        runs_[k].spare_ready = true;
      }
    }
    changed_.notify_all();
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      changed_.wait(guard, [this] { return stop_ || !requests_.empty(); });
      if (stop_) return;
      const std::size_t k = requests_.front();
      requests_.pop_front();
      run& r = runs_[k];
      keyed_item* target = r.windows[r.current ^ 1];
      const std::int64_t first = r.next;
      const std::int64_t count = std::min(capacity_, r.end - r.next);
      guard.unlock();
      std::exception_ptr failed;
      try {
        r.file->read_exactly(static_cast<std::uint64_t>(first) * item_size, target,
                             static_cast<std::size_t>(count) * item_size);
      } catch (...) {
        failed = std::current_exception();
      }
      guard.lock();
      if (failed) {
        failure_ = failed;
        changed_.notify_all();
        return;
      }
      r.next = first + count;
      r.spare_length = count;
      r.spare_ready = true;
      changed_.notify_all();
    }
  }

  std::vector<run> runs_;
  const std::int64_t capacity_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::size_t> requests_;
  std::exception_ptr failure_;
  bool stop_ = false;
  std::thread thread_;
};

// A sorted run of items being merged: a window of it in memory, from the
// read-ahead (a set-aside chunk) or the whole run (the chunk in memory).
struct item_cursor {
  read_ahead* reader;  // null for a run held in memory
  std::size_t run;
  std::int64_t chunk;
  const keyed_item* window;
  std::int64_t position;
  std::int64_t length;

  bool refill() {
    if (reader == nullptr) return false;
    position = 0;
    window = reader->next_window(run, length);
    return length > 0;
  }
  const keyed_item& front() const { return window[position]; }
};

struct item_head {
  sortable_key key;
  std::int64_t chunk;
  item_cursor* cursor;
};
struct item_comes_later {
  bool operator()(const item_head& left, const item_head& right) const {
    if (right.key < left.key) return true;
    if (left.key < right.key) return false;
    return left.chunk < right.chunk;
  }
};

// Turns full blocks of merged items into result records and writes them on
// a helper thread, while the merge fills the other block.
class record_writer {
 public:
  record_writer(output_file& out, const payload_source& source, std::int64_t block_items)
      : out_(out), source_(source), block_items_(block_items), records_(static_cast<std::size_t>(block_items)) {
    blocks_[0].resize(static_cast<std::size_t>(block_items));
    blocks_[1].resize(static_cast<std::size_t>(block_items));
  }
  ~record_writer() {
    if (thread_.joinable()) thread_.join();
  }
  record_writer(const record_writer&) = delete;
  record_writer& operator=(const record_writer&) = delete;

  keyed_item* block() { return blocks_[current_].data(); }
  std::int64_t capacity() const { return block_items_; }
  // Hands over the current block's first `count` items and gives the other.
  void hand_over(std::int64_t count) {
    wait();
    const keyed_item* items = blocks_[current_].data();
    thread_ = std::thread([this, items, count] {
      try {
        items_to_records(items, count, records_.data(), source_);
        out_.write(records_.data(), static_cast<std::size_t>(count) * record_size);
      } catch (...) {
        failure_ = std::current_exception();
      }
    });
    current_ ^= 1;
  }
  void wait() {
    if (thread_.joinable()) thread_.join();
    if (failure_) {
      std::exception_ptr failed = failure_;
      failure_ = nullptr;
      std::rethrow_exception(failed);
    }
  }

 private:
  output_file& out_;
  const payload_source& source_;
  const std::int64_t block_items_;
  std::vector<keyed_item> blocks_[2];
  std::vector<result_record> records_;
  int current_ = 0;
  std::thread thread_;
  std::exception_ptr failure_;
};

// The merge of merge(), step for step, over items: the same heap, the same
// order of pushes and pops, so equal keys come out in the same order.
void merge_items(std::vector<item_cursor>& cursors, record_writer& writer, progress_meter& progress) {
  std::priority_queue<item_head, std::vector<item_head>, item_comes_later> heads;
  for (item_cursor& cursor : cursors) {
    if (cursor.length > 0) heads.push(item_head{merge_key_of(cursor.front()), cursor.chunk, &cursor});
  }
  keyed_item* block = writer.block();
  const std::int64_t capacity = writer.capacity();
  std::int64_t used = 0;
  std::uint64_t written = 0;
  while (!heads.empty()) {
    item_head head = heads.top();
    heads.pop();
    item_cursor& cursor = *head.cursor;
    const bool alone = heads.empty();
    const item_head* rival = alone ? nullptr : &heads.top();
    for (;;) {
      block[used++] = cursor.front();
      if (used == capacity) {
        writer.hand_over(used);
        block = writer.block();
        written += static_cast<std::uint64_t>(used);
        used = 0;
        progress.update(written);
      }
      ++cursor.position;
      if (cursor.position >= cursor.length && !cursor.refill()) break;
      head.key = merge_key_of(cursor.front());
      if (!alone && item_comes_later()(head, *rival)) {
        heads.push(head);
        break;
      }
    }
  }
  if (used > 0) writer.hand_over(used);
  writer.wait();
}

}  // namespace

// The state of a sort of keys alone (sorted_run_builder::take_payloads_from):
// two buffers of one chunk's items, one taking in records while the other
// is sorted and set aside by a helper thread.
struct positional_sort {
  std::unique_ptr<const payload_source> payloads;
  std::unique_ptr<keyed_item[]> buffers[2];
  int current = 0;
  std::int64_t fill = 0;
  // The helper setting aside the other buffer, the file it writes (created
  // on the main thread, which alone registers temporary files) and what it
  // met.
  std::thread helper;
  std::unique_ptr<output_file> helper_file;
  std::exception_ptr helper_failure;

  // Waits for the helper; rethrows what it met.
  void wait_for_helper() {
    if (helper.joinable()) helper.join();
    if (helper_failure) {
      std::exception_ptr failed = helper_failure;
      helper_failure = nullptr;
      helper_file.reset();
      std::rethrow_exception(failed);
    }
    helper_file.reset();
  }
  ~positional_sort() {
    if (helper.joinable()) helper.join();
  }
};

namespace {

}  // namespace

int compare(const void* left, const void* right) {
  const long double l = record_key(*static_cast<const result_record*>(left));
  const long double r = record_key(*static_cast<const result_record*>(right));
  if (l > r) return 1;
  if (l < r) return -1;
  return 0;
}

std::unique_ptr<sorted_run> sorted_run::open_existing(const std::string& name) {
  try {
    return std::make_unique<sorted_run>(name);
  } catch (const error& e) {
    throw e.as(error_kind::missing_file);
  }
}

std::uint64_t sort_workspace_bytes(std::uint64_t record_count, const sort_settings& settings) {
  // The result, and every chunk but the last set aside in a file.
  const std::uint64_t chunk = static_cast<std::uint64_t>(settings.chunk_records);
  const std::uint64_t set_aside = record_count > chunk ? (record_count - 1) / chunk * chunk : 0;
  return (record_count + set_aside) * record_size;
}

sorted_run_builder::sorted_run_builder(const sort_settings& settings)
    : settings_(settings), buffer_(new result_record[static_cast<std::size_t>(settings.chunk_records)]) {}

void sorted_run_builder::start() {
  if (started_) return;
  started_ = true;
  create_empty("sort1.dat");
  create_empty("sort2.dat");
}

sorted_run_builder::~sorted_run_builder() {
  // A helper still setting a chunk aside is done with its file first.
  positional_.reset();
  for (const std::string& name : chunk_files_) files::remove_temporary_file(name.c_str());
}

void sorted_run_builder::take_payloads_from(std::unique_ptr<const payload_source> source) {
  positional_ = std::make_unique<positional_sort>();
  positional_->payloads = std::move(source);
  buffer_.reset();  // the records' buffer is not needed: items take its place
}

void sorted_run_builder::add_copies(const result_record* records_in, std::int64_t count) {
  start();
  positional_sort& p = *positional_;
  const std::int64_t chunk = settings_.chunk_records;
  while (count > 0) {
    if (p.fill == chunk) set_aside_items();
    if (!p.buffers[p.current]) p.buffers[p.current].reset(new keyed_item[static_cast<std::size_t>(chunk)]);
    const std::int64_t take = std::min(count, chunk - p.fill);
    keyed_item* items = p.buffers[p.current].get() + p.fill;
    for (std::int64_t i = 0; i < take; ++i) {
      std::memcpy(items[i].bytes, records_in[i].bytes + records::key_offset, layout::extended_bytes);
      to_sortable(items[i].bytes);
      put_index(items[i].bytes + item_index_offset, total_ + i);
    }
    p.fill += take;
    total_ += take;
    records_in += take;
    count -= take;
  }
}

void sorted_run_builder::set_aside_items() {
  positional_sort& p = *positional_;
  p.wait_for_helper();
  chunk_files_.push_back(chunk_file_name(chunk_files_.size()));
  chunk_compact_.push_back(false);
  files::register_temporary_file(chunk_files_.back().c_str());
  p.helper_file = std::make_unique<output_file>(chunk_files_.back(), 1 << 23, true, true);
  keyed_item* const items = p.buffers[p.current].get();
  const std::int64_t count = p.fill;
  chunk_split_.push_back(count / 2);
  const int threads = settings_.threads;
  p.helper = std::thread([&p, items, count, threads] {
    try {
      sort_items_in_runs(items, count, threads);
      p.helper_file->write(items, static_cast<std::size_t>(count) * item_size);
      p.helper_file->close();
    } catch (...) {
      p.helper_failure = std::current_exception();
    }
  });
  p.current ^= 1;
  p.fill = 0;
}

std::unique_ptr<sorted_run> sorted_run_builder::finish_positional(const char* progress_message) {
  positional_sort& p = *positional_;
  // A chunk that could not be set aside ends the pass before the sort's
  // message.
  p.wait_for_helper();
  std::fputs(progress_message, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  start();

  const std::size_t chunk_count = chunk_files_.size() + 1;
  if (!p.buffers[p.current]) p.buffers[p.current].reset(new keyed_item[1]);
  p.buffers[p.current ^ 1].reset();
  keyed_item* const a = p.buffers[p.current].get();
  const std::int64_t fill = p.fill;
  const char* result_name = chunk_count % 2 == 1 ? "sort2.dat" : "sort1.dat";

  std::string label = progress_message;
  label = label.substr(0, label.find(','));
  progress_meter progress(label, static_cast<std::uint64_t>(total_));
  output_file out(result_name, 1 << 23, true, true);
  {
    record_writer writer(out, *p.payloads, output_block_records);
    if (chunk_count == 1) {
      sort_items(a, fill, settings_.threads);
      for (std::int64_t first = 0; first < fill;) {
        const std::int64_t count = std::min(writer.capacity(), fill - first);
        std::memcpy(writer.block(), a + first, static_cast<std::size_t>(count) * item_size);
        writer.hand_over(count);
        first += count;
      }
      writer.wait();
    } else {
      const std::int64_t last_split = sort_items_in_runs(a, fill, settings_.threads);
      std::vector<std::unique_ptr<input_file>> files;
      for (const std::string& name : chunk_files_) files.push_back(std::make_unique<input_file>(name, true));
      const std::size_t run_count = 2 * files.size();
      const std::int64_t window =
          std::max<std::int64_t>(1024, merge_window_bytes / static_cast<std::int64_t>(item_size * run_count));
      std::vector<keyed_item> windows(static_cast<std::size_t>(window) * run_count * 2);
      std::vector<read_ahead::run> runs;
      for (std::size_t c = 0; c < files.size(); ++c) {
        const std::int64_t count = static_cast<std::int64_t>(files[c]->size() / item_size);
        const std::int64_t bounds[3] = {0, std::min(chunk_split_[c], count), count};
        for (std::size_t run = 0; run < 2; ++run) {
          keyed_item* both = windows.data() + (2 * c + run) * 2 * static_cast<std::size_t>(window);
          runs.push_back(read_ahead::run{files[c].get(), bounds[run], bounds[run + 1], {both, both + window}});
        }
      }
      read_ahead reader(std::move(runs), window);
      reader.start();
      std::vector<item_cursor> cursors;
      for (std::size_t k = 0; k < run_count; ++k) {
        cursors.push_back(item_cursor{&reader, k, static_cast<std::int64_t>(k / 2), nullptr, 0, 0});
        cursors.back().refill();
      }
      // The last chunk's two runs lie in the buffer.
      const std::int64_t last = static_cast<std::int64_t>(files.size());
      cursors.push_back(item_cursor{nullptr, 0, last, a, 0, last_split});
      cursors.push_back(item_cursor{nullptr, 0, last, a + last_split, 0, fill - last_split});
      merge_items(cursors, writer, progress);
    }
  }
  out.close();
  for (const std::string& name : chunk_files_) files::remove_temporary_file(name.c_str());
  chunk_files_.clear();
  chunk_compact_.clear();
  chunk_split_.clear();
  p.buffers[p.current].reset();
  p.fill = 0;
  progress.finish();
  return std::make_unique<sorted_run>(result_name);
}

std::int64_t sorted_run_builder::free_records() {
  start();
  if (fill_ == settings_.chunk_records) set_aside_chunk();
  return settings_.chunk_records - fill_;
}

void sorted_run_builder::add(std::int64_t count) {
  fill_ += count;
  total_ += count;
}

void sorted_run_builder::set_aside_chunk() {
  chunk_split_.push_back(sort_chunk_in_runs(buffer_.get(), fill_, settings_.threads));
  const bool compact = compactable(buffer_.get(), fill_);
  chunk_files_.push_back(chunk_file_name(chunk_files_.size()));
  chunk_compact_.push_back(compact);
  files::register_temporary_file(chunk_files_.back().c_str());
  output_file out(chunk_files_.back(), 1 << 23, true, true);
  if (compact) {
    pack(buffer_.get(), fill_);
    out.write(buffer_.get(), static_cast<std::size_t>(fill_) * compact_size);
  } else {
    out.write(buffer_.get(), static_cast<std::size_t>(fill_) * record_size);
  }
  out.close();
  fill_ = 0;
}

std::unique_ptr<sorted_run> sorted_run_builder::finish(const char* progress_message) {
  if (positional_) return finish_positional(progress_message);
  std::fputs(progress_message, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  start();

  // The last chunk stays in the buffer and joins the merge from there.
  const std::size_t chunk_count = chunk_files_.size() + 1;
  result_record* const a = buffer_.get();
  if (chunk_count == 1) {
    sort_chunk(a, fill_, settings_.threads);
  }
  const std::int64_t last_split = chunk_count == 1 ? fill_ : sort_chunk_in_runs(a, fill_, settings_.threads);
  const char* result_name = chunk_count % 2 == 1 ? "sort2.dat" : "sort1.dat";

  std::string label = progress_message;
  label = label.substr(0, label.find(','));
  progress_meter progress(label, static_cast<std::uint64_t>(total_));
  output_file out(result_name, 1 << 23, true, true);
  if (chunk_files_.empty()) {
    out.write(a, static_cast<std::size_t>(fill_) * record_size);
  } else {
    std::vector<std::unique_ptr<input_file>> files;
    for (const std::string& name : chunk_files_) files.push_back(std::make_unique<input_file>(name, true));
    // Each chunk file holds two sorted runs, each read through its window.
    const std::size_t runs = 2 * files.size();
    const std::int64_t window =
        std::max<std::int64_t>(1024, merge_window_bytes / static_cast<std::int64_t>(record_size * runs));
    std::vector<result_record> windows(static_cast<std::size_t>(window) * runs);
    std::vector<unsigned char> staging(static_cast<std::size_t>(window) * compact_size);
    std::vector<merge_cursor> cursors;
    for (std::size_t c = 0; c < files.size(); ++c) {
      const bool compact = chunk_compact_[c];
      const std::int64_t count =
          static_cast<std::int64_t>(files[c]->size() / (compact ? compact_size : record_size));
      const std::int64_t bounds[3] = {0, std::min(chunk_split_[c], count), count};
      for (int run = 0; run < 2; ++run) {
        result_record* run_window = windows.data() + (2 * c + static_cast<std::size_t>(run)) * window;
        cursors.push_back(merge_cursor{files[c].get(), compact, static_cast<std::int64_t>(c), bounds[run],
                                       bounds[run + 1], run_window, window, &staging});
        cursors.back().refill();
      }
    }
    // The last chunk's two runs lie in the buffer: their windows are the
    // runs themselves, and there is nothing to refill them from.
    const std::int64_t last = static_cast<std::int64_t>(files.size());
    merge_cursor first_run{nullptr, false, last, last_split, last_split, a, last_split, nullptr};
    first_run.length = last_split;
    merge_cursor second_run{nullptr, false, last, fill_, fill_, a + last_split, fill_ - last_split, nullptr};
    second_run.length = fill_ - last_split;
    cursors.push_back(first_run);
    cursors.push_back(second_run);
    merge(cursors, out, progress);
    files.clear();
  }
  out.close();
  for (const std::string& name : chunk_files_) files::remove_temporary_file(name.c_str());
  chunk_files_.clear();
  chunk_compact_.clear();
  chunk_split_.clear();
  progress.finish();
  return std::make_unique<sorted_run>(result_name);
}

std::unique_ptr<sorted_run> externalSort(const char* input_name, const char* progress_message,
                                         const sort_settings& settings) {
  const files::input_file input(input_name);
  sorted_run_builder builder(settings);
  const std::int64_t total = static_cast<std::int64_t>(input.size() / record_size);
  for (std::int64_t first = 0; first < total;) {
    const std::int64_t count = std::min(builder.free_records(), total - first);
    input.read_exactly(static_cast<std::uint64_t>(first) * record_size, builder.free_space(),
                       static_cast<std::size_t>(count) * record_size);
    builder.add(count);
    first += count;
  }
  return builder.finish(progress_message);
}

}  // namespace spectral::runs
