// The external sort of 32-byte result records by their extended key: one
// chunk of the input at a time is sorted in the sort's buffer, and the
// sorted chunks are merged into "sort2.dat" (an odd number of chunks) or
// "sort1.dat" (an even number), the other run file left empty.  Of equal
// keys in different chunks, the record of the later chunk comes first.
#ifndef SPECTRAL_RUNS_EXTERNAL_SORT_H
#define SPECTRAL_RUNS_EXTERNAL_SORT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_io.h"
#include "result_record.h"
#include "sort_key.h"

namespace spectral::runs {

// The sizes a sort works with.
struct sort_settings {
  // Records of one in-memory chunk; the programs sort 10,000,000 at a time
  // (320 MB), tests far fewer to merge many chunks on small inputs.
  std::int64_t chunk_records = program_chunk_records;
  // Threads for the chunk sorts; the result does not depend on it.
  int threads = 2;

  static constexpr std::int64_t program_chunk_records = 10000000;
};

// The sorted run file the sort leaves open for the queries, read by record
// index.
class sorted_run {
 public:
  // Read in large blocks by the queries, so from the device directly where
  // the file system allows it.
  explicit sorted_run(std::string name) : file_(std::move(name), true) {}
  // Opens an existing file of result records, as a query that reads it in
  // computation order ("distances.dat", "energy.dat"); a file that cannot be
  // opened throws spectral::error of kind missing_file.
  static std::unique_ptr<sorted_run> open_existing(const std::string& name);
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
  files::input_file file_;
};

// The payloads (bytes 0-15) of records that follow from the records'
// places in the input, as a pair's graph numbers follow from its place in
// the pair order.  A sort that knows them keeps only each record's key and
// index, half the bytes, and makes the payloads again as it writes the
// result.
class payload_source {
 public:
  virtual ~payload_source() = default;
  // Each record holds its index in the input in bytes 0-7 (a little-endian
  // int64) and zeros in bytes 8-15; writes its payload over them.  Called
  // from one thread at a time, not always the same one.
  virtual void fill_payloads(result_record* records, std::int64_t count) const = 0;
};

struct positional_sort;

// The sort fed record by record, in input order: every full chunk is sorted
// in the builder's buffer and set aside in a temporary file; finish() merges
// them all at once.  The counting pass feeds its records straight in, so
// the distance file is never read back.
class sorted_run_builder {
 public:
  // The buffer of one chunk is reserved here; its pages cost memory only
  // as records fill them.  "sort1.dat" and "sort2.dat" are created or
  // truncated when the first record arrives (or at finish()), not before.
  explicit sorted_run_builder(const sort_settings& settings);
  ~sorted_run_builder();
  sorted_run_builder(const sorted_run_builder&) = delete;
  sorted_run_builder& operator=(const sorted_run_builder&) = delete;

  // How many records fit at free_space() before add() must be called:
  // at least one, as a full chunk is sorted and set aside first.
  std::int64_t free_records();
  result_record* free_space() { return buffer_.get() + fill_; }
  // Takes the count records written at free_space().
  void add(std::int64_t count);
  // Writes the progress message, merges and returns the result run: in
  // "sort2.dat" for an odd number of chunks, "sort1.dat" for an even one,
  // the other left empty.
  std::unique_ptr<sorted_run> finish(const char* progress_message);

  // The other way of feeding the sort, for records whose payloads `source`
  // can make again: called before the first record, after which records
  // come only through add_copies().  Each full chunk of keys is then sorted
  // and set aside on a helper thread while the next one is taken in, and
  // the merge reads the set-aside chunks ahead of itself; the result is
  // the same, byte for byte, as when the records came through add().
  void take_payloads_from(std::unique_ptr<const payload_source> source);
  // Takes copies of the keys of the next count records (their payloads are
  // the source's to make).
  void add_copies(const result_record* records, std::int64_t count);

 private:
  void set_aside_chunk();
  void set_aside_items();
  std::unique_ptr<sorted_run> finish_positional(const char* progress_message);
  void start();
  sort_settings settings_;
  std::unique_ptr<result_record[]> buffer_;
  bool started_ = false;
  std::int64_t fill_ = 0;
  std::int64_t total_ = 0;
  std::vector<std::string> chunk_files_;
  std::vector<bool> chunk_compact_;  // written 18 bytes a record
  std::vector<std::int64_t> chunk_split_;  // where its second sorted run starts
  std::unique_ptr<positional_sort> positional_;
};

// Bytes the sort writes besides its input, for `records` records: the
// result and, with more than one chunk, the sorted chunks it merges.
std::uint64_t sort_workspace_bytes(std::uint64_t records, const sort_settings& settings);

// Writes the progress message, sorts input_name and returns the result run.
// Throws spectral::error.
std::unique_ptr<sorted_run> externalSort(const char* input_name, const char* progress_message,
                                         const sort_settings& settings);

}  // namespace spectral::runs

#endif
