#include "external_sort.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <queue>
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
// chunk first.  (key, chunk) pairs are all distinct, so this is a strict
// total order and the merge is deterministic.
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
  for (const std::string& name : chunk_files_) remove_temporary_file(name.c_str());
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
  register_temporary_file(chunk_files_.back().c_str());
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
  for (const std::string& name : chunk_files_) remove_temporary_file(name.c_str());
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
