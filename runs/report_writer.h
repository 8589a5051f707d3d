// Query reports: lines of result records written in large blocks, each
// number in the reports' format (12 significant digits, general format).
#ifndef SPECTRAL_RUNS_REPORT_WRITER_H
#define SPECTRAL_RUNS_REPORT_WRITER_H

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "external_sort.h"
#include "file_io.h"
#include "result_record.h"

namespace spectral::runs {

// How a result record becomes a report line: writes the line, line feed
// included, at `text` (at least 128 bytes) and returns its length.  Each
// tool supplies its own.
using line_format = std::size_t (*)(const result_record& record, char* text);

class report_writer {
 public:
  // A report can run to gigabytes: it is written from a second thread,
  // straight to the device where the file system allows it.
  report_writer(const char* name, line_format format) : file_(name, 1 << 22, true, true), format_(format) {}
  void line(const result_record& record);
  void close() { file_.close(); }

 private:
  files::output_file file_;
  line_format format_;
};

// Feeds records [begin, end) of run to the report, ascending or descending,
// reading the file in large blocks; `keep` filters them.  Returns how many
// were written.
template <typename Keep>
std::int64_t write_range(const sorted_run& run, std::int64_t begin, std::int64_t end, bool descending,
                        report_writer& report, Keep keep);

// Reads records from `begin` upwards in blocks and hands each to `visit`
// until it returns false or the file ends.
template <typename Visit>
void scan_forward(const sorted_run& run, std::int64_t begin, Visit visit);

// ------------------------------------------------------------------ details

constexpr std::int64_t report_block_records = 1 << 16;

// Blocks end (or, read backwards, start) on 4096-byte boundaries of the
// file, 128 records, so that reads straight from the device fetch no byte
// twice.  At most `capacity` records, at least one.
constexpr std::int64_t records_per_device_block = 4096 / records::result_record_size;

inline std::int64_t aligned_block_end(std::int64_t first, std::int64_t capacity) {
  const std::int64_t end = (first + capacity) / records_per_device_block * records_per_device_block;
  return end > first ? end : first + capacity;
}

inline std::int64_t aligned_block_start(std::int64_t last, std::int64_t capacity) {
  const std::int64_t start =
      (last - capacity + records_per_device_block - 1) / records_per_device_block * records_per_device_block;
  return start < last ? start : last - capacity;
}

template <typename Keep>
std::int64_t write_range(const sorted_run& run, std::int64_t begin, std::int64_t end, bool descending,
                        report_writer& report, Keep keep) {
  std::vector<result_record> block(static_cast<std::size_t>(std::min(report_block_records, std::max<std::int64_t>(end - begin, 1))));
  const std::int64_t capacity = static_cast<std::int64_t>(block.size());
  std::int64_t written = 0;
  if (!descending) {
    for (std::int64_t first = begin; first < end;) {
      const std::int64_t count = std::min(aligned_block_end(first, capacity), end) - first;
      run.read(first, count, block.data());
      for (std::int64_t k = 0; k < count; ++k) {
        if (keep(block[k])) {
          report.line(block[k]);
          ++written;
        }
      }
      first += count;
    }
  } else {
    for (std::int64_t last = end; last > begin;) {
      const std::int64_t count = last - std::max(aligned_block_start(last, capacity), begin);
      run.read(last - count, count, block.data());
      for (std::int64_t k = count - 1; k >= 0; --k) {
        if (keep(block[k])) {
          report.line(block[k]);
          ++written;
        }
      }
      last -= count;
    }
  }
  return written;
}

template <typename Visit>
void scan_forward(const sorted_run& run, std::int64_t begin, Visit visit) {
  const std::int64_t n = run.record_count();
  std::int64_t capacity = 256;  // grows: most scans stop early
  std::vector<result_record> block;
  for (std::int64_t first = begin; first < n;) {
    const std::int64_t count = std::min(aligned_block_end(first, capacity), n) - first;
    block.resize(static_cast<std::size_t>(count));
    run.read(first, count, block.data());
    for (std::int64_t k = 0; k < count; ++k) {
      if (!visit(block[k])) return;
    }
    first += count;
    capacity = std::min(capacity * 4, report_block_records);
  }
}

}  // namespace spectral::runs

#endif
