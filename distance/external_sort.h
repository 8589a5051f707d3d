// The external sort of 32-byte result records by their extended key: one
// chunk of the input at a time is sorted in the static buffer, and the
// sorted chunks are merged into "sort2.dat" (an odd number of chunks) or
// "sort1.dat" (an even number), the other run file left empty.  Of equal
// keys in different chunks, the record of the later chunk comes first.
#ifndef DISTANCE_EXTERNAL_SORT_H
#define DISTANCE_EXTERNAL_SORT_H

#include <cstdint>
#include <memory>
#include <string>

#include "file_io.h"
#include "records.h"

struct result_record {
  unsigned char bytes[records::result_record_size];
};

// Records of one in-memory chunk (10,000,000 in the programs; a test build
// lowers it), and the sort buffer `a` holding one chunk for the whole run.
// Both are defined in sort_buffer.cpp, compiled once per chunk size.
extern const std::int64_t sort_chunk_records;
namespace sort_pass {
extern result_record a[];
}

inline long double recordKey(const result_record& record) {
  return records::getExtended(record.bytes + records::key_offset);
}

// 1 when the key of left is greater than that of right, -1 when it is less,
// 0 otherwise (equal, or unordered because one is a NaN).
int compare(const void* left, const void* right);

// The sorted run file the sort leaves open for the queries, read by record
// index.
class sorted_run {
 public:
  explicit sorted_run(std::string name) : file_(std::move(name)) {}
  const std::string& name() const { return file_.name(); }
  // Whole records only; a trailing fragment does not count.
  std::int64_t record_count() const {
    return static_cast<std::int64_t>(file_.size() / records::result_record_size);
  }
  void read(std::int64_t index, result_record& record) const {
    file_.read_exactly(static_cast<std::uint64_t>(index) * records::result_record_size, record.bytes,
                       records::result_record_size);
  }
  // Reads count records from index on into records.
  void read(std::int64_t index, std::int64_t count, result_record* out) const {
    file_.read_exactly(static_cast<std::uint64_t>(index) * records::result_record_size, out,
                       static_cast<std::size_t>(count) * records::result_record_size);
  }

 private:
  input_file file_;
};

// Bytes the sort writes besides its input, for `records` records: the
// result and, with more than one chunk, the sorted chunks it merges.
std::uint64_t sortWorkspaceBytes(std::uint64_t records);

// Writes the progress message, sorts input_name and returns the result run.
// Throws file_error.
std::unique_ptr<sorted_run> externalSort(const char* input_name, const char* progress_message);

#endif
