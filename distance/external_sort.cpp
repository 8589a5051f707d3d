/*
 * Sorts a file of result records by key, holding one chunk in memory at a time. externalSort reads
 * the input in chunks of at most sort_chunk_records and sorts each in one shared array. A single
 * chunk goes straight to the result file; several go to temporary files, which are then merged
 * into it. The reading, sorting and merging steps all use that array, so a chunk must be written
 * out before the next is read, and two sorts must not run at once.
 */
#include "external_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "interrupt_cleanup.h"
#include "progress.h"

namespace {

using sort_pass::a;

constexpr std::size_t record_size = records::result_record_size;

// A strict weak order that agrees with compare() wherever compare() orders
// the keys, and places NaN keys after all others, so the in-memory sort is
// well defined whatever the keys hold.
bool key_less(const result_record& left, const result_record& right) {
  // With a NaN on either side l < r is false, so the last line decides: 5 comes before NaN, NaN
  // before nothing, and two NaNs are equivalent.
  const long double l = recordKey(left);
  const long double r = recordKey(right);
  if (l < r) return true;
  return std::isnan(r) && !std::isnan(l);
}

void sort_chunk(std::int64_t count) { std::sort(a, a + count, key_less); }

// first counts records, not bytes: record 3 starts at byte 96.
std::int64_t read_chunk(const input_file& input, std::int64_t first, std::int64_t count) {
  input.read_exactly(static_cast<std::uint64_t>(first) * record_size, a, static_cast<std::size_t>(count) * record_size);
  return count;
}

void write_records(output_file& out, const result_record* records_begin, std::int64_t count) {
  out.write(records_begin, static_cast<std::size_t>(count) * record_size);
}

std::string chunk_file_name(std::int64_t chunk) { return "sort_chunk_" + std::to_string(chunk) + ".tmp"; }

// One sorted chunk being merged: a window of its records in memory.
struct merge_cursor {
  const input_file* file;
  std::int64_t next_index;  // first record of the file not yet in the window
  std::int64_t total;
  result_record* window;
  std::int64_t window_capacity;
  std::int64_t position = 0;
  std::int64_t length = 0;

  // At the end of the file this returns false and leaves an exhausted window as it is, so the
  // cursor stays empty and the merge passes over it.
  bool refill() {
    const std::int64_t count = std::min(window_capacity, total - next_index);
    if (count <= 0) return false;
    file->read_exactly(static_cast<std::uint64_t>(next_index) * record_size, window,
                       static_cast<std::size_t>(count) * record_size);
    next_index += count;
    position = 0;
    length = count;
    return true;
  }
  bool empty() const { return position >= length; }
  const result_record& front() const { return window[position]; }
};

// Merges the sorted chunk files into out.  Each step takes the smallest key;
// of equal keys, the record of the later chunk (a linear scan from the last
// chunk down keeps the first one met).  For a handful of chunks a scan beats
// a heap.
void merge_chunks(const std::vector<std::unique_ptr<input_file>>& chunks, output_file& out,
                  std::int64_t total_records, progress_meter& progress, std::uint64_t progress_base) {
  const std::int64_t k = static_cast<std::int64_t>(chunks.size());
  std::vector<result_record> fallback;
  result_record* space = a;
  // Every chunk is on disk by now, so the shared array can be cut into k equal windows. When a
  // window would fall under 1024 records, a separate block with 1024 records per chunk is used
  // instead, at the cost of extra memory.
  std::int64_t window = sort_chunk_records / k;
  if (window < 1024) {
    window = 1024;
    fallback.resize(static_cast<std::size_t>(window * k));
    space = fallback.data();
  }
  std::vector<merge_cursor> cursors;
  for (std::int64_t c = 0; c < k; ++c) {
    merge_cursor cursor{chunks[c].get(), 0, static_cast<std::int64_t>(chunks[c]->size() / record_size),
                        space + c * window, window};
    cursor.refill();
    cursors.push_back(cursor);
  }
  std::int64_t written = 0;
  for (;;) {
    merge_cursor* best = nullptr;
    long double best_key = 0.0L;
    for (std::int64_t c = k - 1; c >= 0; --c) {
      merge_cursor& cursor = cursors[c];
      if (cursor.empty()) continue;
      const long double key = recordKey(cursor.front());
      if (best == nullptr || key < best_key) {
        best = &cursor;
        best_key = key;
      }
    }
    if (best == nullptr) break;
    // The record is written before the cursor moves, because refill() overwrites the window it
    // lies in.
    out.write(&best->front(), record_size);
    ++best->position;
    if (best->empty()) best->refill();
    if ((++written & 0xFFFFF) == 0) progress.update(progress_base + static_cast<std::uint64_t>(written));
  }
  // total_records comes from the input but the cursors' totals from the chunk files, so a chunk
  // file cut short before it was opened for the merge shows up here.
  if (written != total_records) throw file_error(out.name(), "the merge lost records (a chunk file changed)");
}

void create_empty(const char* name) {
  output_file file(name, 0);
  file.close();
}

}  // namespace

int compare(const void* left, const void* right) {
  const long double l = recordKey(*static_cast<const result_record*>(left));
  const long double r = recordKey(*static_cast<const result_record*>(right));
  if (l > r) return 1;
  if (l < r) return -1;
  return 0;
}

std::uint64_t sortWorkspaceBytes(std::uint64_t record_count) {
  const std::uint64_t bytes = record_count * record_size;
  // With several chunks, the chunk files and the result are on disk together during the merge,
  // hence twice the bytes.
  const bool several_chunks = record_count > static_cast<std::uint64_t>(sort_chunk_records);
  return several_chunks ? 2 * bytes : bytes;
}

std::unique_ptr<sorted_run> externalSort(const char* input_name, const char* progress_message) {
  std::fputs(progress_message, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);

  const input_file input(input_name);
  const std::int64_t total = static_cast<std::int64_t>(input.size() / record_size);
  // Rounds up, so a partly filled chunk counts as one. An empty input also counts as one chunk and
  // ends as an empty sort2.dat.
  const std::int64_t chunk_count = total == 0 ? 1 : (total + sort_chunk_records - 1) / sort_chunk_records;
  create_empty("sort1.dat");
  create_empty("sort2.dat");
  const char* result_name = chunk_count % 2 == 1 ? "sort2.dat" : "sort1.dat";

  std::string label = progress_message;
  label = label.substr(0, label.find(','));
  // With several chunks each record is counted twice, once when its chunk is written and once in
  // the merge, which starts its count at total.
  progress_meter progress(label, static_cast<std::uint64_t>(total) * (chunk_count > 1 ? 2 : 1));

  if (chunk_count == 1) {
    read_chunk(input, 0, total);
    sort_chunk(total);
    output_file out(result_name, 1 << 23);
    write_records(out, a, total);
    out.close();
  } else {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<input_file>> chunks;
    try {
      for (std::int64_t c = 0; c < chunk_count; ++c) {
        const std::int64_t first = c * sort_chunk_records;
        const std::int64_t count = std::min(sort_chunk_records, total - first);
        read_chunk(input, first, count);
        sort_chunk(count);
        names.push_back(chunk_file_name(c));
        // Registered before the file is created, so an interrupt during the writing finds the name
        // already known.
        registerTemporaryFile(names.back().c_str());
        output_file chunk_out(names.back(), 1 << 23);
        write_records(chunk_out, a, count);
        chunk_out.close();
        progress.update(static_cast<std::uint64_t>(first + count));
      }
      for (const std::string& name : names) chunks.push_back(std::make_unique<input_file>(name));
      output_file out(result_name, 1 << 23);
      merge_chunks(chunks, out, total, progress, static_cast<std::uint64_t>(total));
      out.close();
    } catch (...) {
      // Closes the chunk files before they are removed, since some platforms refuse to delete an
      // open file.
      chunks.clear();
      for (const std::string& name : names) removeTemporaryFile(name.c_str());
      throw;
    }
    chunks.clear();
    for (const std::string& name : names) removeTemporaryFile(name.c_str());
  }
  progress.finish();
  return std::make_unique<sorted_run>(result_name);
}
