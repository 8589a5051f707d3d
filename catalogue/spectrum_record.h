// The spectra the catalogue pass stores in "array.dat", and their reading
// back.
//
//   spectrum_record (528 bytes, "array.dat" of the distance tools; the
//   energy tool's records begin with the same 528 bytes)
//     0-3    graph_number       int32
//     4-7    eigenvalue_count   int32
//     8-15   unused (zeros)
//     16-527 32 slots of 16 bytes: an x87 extended value in the first 10
//            bytes, zeros after; slots past the count are zeros
#ifndef SPECTRAL_CATALOGUE_SPECTRUM_RECORD_H
#define SPECTRAL_CATALOGUE_SPECTRUM_RECORD_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_layout.h"
#include "file_io.h"

namespace spectral::catalogue {

namespace records {
constexpr int max_eigenvalues = 32;
constexpr std::size_t graph_number_offset = 0;
constexpr std::size_t eigenvalue_count_offset = 4;
constexpr std::size_t eigenvalues_offset = 16;
constexpr std::size_t spectrum_record_size = eigenvalues_offset + max_eigenvalues * layout::slot_size;
static_assert(spectrum_record_size == 528, "spectrum_record layout");
}  // namespace records

// Fills the first 528 bytes at `record` (all of them set) with a graph's
// number and eigenvalues (at most 32).
void encode_spectrum_record(unsigned char* record, std::int32_t graph_number,
                            const std::vector<long double>& eigenvalues);

// A spectrum read back from "array.dat" (528 bytes in memory each).
struct stored_spectrum {
  std::int32_t graph_number;
  std::int32_t eigenvalue_count;
  long double eigenvalues[records::max_eigenvalues];  // zeros past the count
};

// Reads the first graph_count records of a file of record_size-byte records
// (the energy tool's are longer than 528 bytes) in order, a block at a time,
// so that a pass over a huge catalogue holds one block and not the file.
// Every record is checked as it is reached: a count outside [min_count, 32]
// is a damaged file, and so is a file that ends before the record.  Throws
// spectral::error.
class spectrum_reader {
 public:
  spectrum_reader(const char* file_name, std::int64_t graph_count, std::size_t record_size, int min_count = 0);
  // Decodes the next record into `spectrum` and returns its record_size
  // bytes as stored (valid until the next call), for what a tool keeps
  // beyond the spectrum; returns nullptr, leaving `spectrum` alone, once
  // graph_count records have been read.
  const unsigned char* next(stored_spectrum& spectrum);

 private:
  files::input_file file_;
  std::int64_t graph_count_;
  std::size_t record_size_;
  int min_count_;
  std::vector<unsigned char> block_;
  std::int64_t block_first_ = 0;  // index of the block's first record
  std::int64_t block_count_ = 0;  // whole records in the block
  std::int64_t next_ = 0;         // index of the next record
};

// All graph_count spectra at once, read and checked as spectrum_reader does.
std::vector<stored_spectrum> read_spectra(const char* file_name, std::int64_t graph_count, std::size_t record_size,
                                          int min_count = 0);

}  // namespace spectral::catalogue

#endif
