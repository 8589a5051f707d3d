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
#include <vector>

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
  // Read in large blocks by the queries, so from the device directly where
  // the file system allows it.
  explicit sorted_run(std::string name) : file_(std::move(name), true) {}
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

// The sort fed record by record, in input order: every full chunk is sorted
// in the buffer `a` and set aside in a temporary file; finish() merges them
// all at once.  The counting pass feeds its records straight in, so the
// distance file is never read back.
class sorted_run_builder {
 public:
  // "sort1.dat" and "sort2.dat" are created or truncated when the first
  // record arrives (or at finish()), not before.
  sorted_run_builder() = default;
  ~sorted_run_builder();
  sorted_run_builder(const sorted_run_builder&) = delete;
  sorted_run_builder& operator=(const sorted_run_builder&) = delete;

  // How many records fit at free_space() before add() must be called:
  // at least one, as a full chunk is sorted and set aside first.
  std::int64_t free_records();
  result_record* free_space() { return sort_pass::a + fill_; }
  // Takes the count records written at free_space().
  void add(std::int64_t count);
  // Writes the progress message, merges and returns the result run: in
  // "sort2.dat" for an odd number of chunks, "sort1.dat" for an even one,
  // the other left empty.
  std::unique_ptr<sorted_run> finish(const char* progress_message);

 private:
  void set_aside_chunk();
  void start();
  bool started_ = false;
  std::int64_t fill_ = 0;
  std::int64_t total_ = 0;
  std::vector<std::string> chunk_files_;
  std::vector<bool> chunk_compact_;  // written 18 bytes a record
  std::vector<std::int64_t> chunk_split_;  // where its second sorted run starts
};

// Bytes the sort writes besides its input, for `records` records: the
// result and, with more than one chunk, the sorted chunks it merges.
std::uint64_t sortWorkspaceBytes(std::uint64_t records);

// Writes the progress message, sorts input_name and returns the result run.
// Throws file_error.
std::unique_ptr<sorted_run> externalSort(const char* input_name, const char* progress_message);

#endif
