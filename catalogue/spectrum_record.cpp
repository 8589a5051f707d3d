/*
 * Converts spectra between memory and fixed-size file records, using the same offsets for writing
 * and reading. The reader keeps one block of raw records and decodes from it; it goes back to the
 * file only when the block is used up. Reading everything at once runs on the same reader, so both
 * ways apply the same checks.
 */
#include "spectrum_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "error.h"
#include "file_io.h"

namespace spectral::catalogue {

void encode_spectrum_record(unsigned char* record, std::int32_t graph_number,
                            const std::vector<long double>& eigenvalues) {
  // The loop below writes only the slots in use; clearing first gives the unused bytes and the
  // slots past the count their zeros.
  std::memset(record, 0, records::spectrum_record_size);
  layout::put_int32(record + records::graph_number_offset, graph_number);
  layout::put_int32(record + records::eigenvalue_count_offset, static_cast<std::int32_t>(eigenvalues.size()));
  for (std::size_t j = 0; j < eigenvalues.size(); ++j) {
    // Slot j starts at byte 16 + 16 j, so the last one, j = 31, ends at 528; a 33rd value would
    // write past the record.
    layout::put_extended(record + records::eigenvalues_offset + j * layout::slot_size, eigenvalues[j]);
  }
}

namespace {
constexpr std::size_t records_per_block = 4096;
}  // namespace

spectrum_reader::spectrum_reader(const char* file_name, std::int64_t graph_count, std::size_t record_size,
                                 int min_count)
    : file_(file_name),
      graph_count_(graph_count > 0 ? graph_count : 0),
      record_size_(record_size),
      min_count_(min_count),
      block_(static_cast<std::size_t>(std::min<std::int64_t>(records_per_block, graph_count_)) * record_size) {}

const unsigned char* spectrum_reader::next(stored_spectrum& s) {
  if (next_ == graph_count_) return nullptr;
  // True on the first call too, as all three counters start at 0. With 10000 graphs the blocks
  // hold 4096, 4096 and 1808 records.
  if (next_ == block_first_ + block_count_) {
    // A block holds the whole records the file has there; a record missing
    // from it is read alone, which fails with the file's own message.
    block_first_ = next_;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(records_per_block, graph_count_ - next_)) * record_size_;
    const std::uint64_t offset = static_cast<std::uint64_t>(next_) * record_size_;
    block_count_ = static_cast<std::int64_t>(file_.read_at(offset, block_.data(), wanted) / record_size_);
    if (block_count_ == 0) {
      file_.read_exactly(offset, block_.data(), record_size_);
      block_count_ = 1;
    }
  }
  const unsigned char* record = block_.data() + static_cast<std::size_t>(next_ - block_first_) * record_size_;
  s.graph_number = layout::get_int32(record + records::graph_number_offset);
  s.eigenvalue_count = layout::get_int32(record + records::eigenvalue_count_offset);
  // Checked before the loop uses the count. As next_ has not advanced yet, a further call would
  // meet the same record again.
  if (s.eigenvalue_count < min_count_ || s.eigenvalue_count > records::max_eigenvalues) {
    throw error(error_kind::file, file_.name(),
                "record " + std::to_string(next_) + " holds an eigenvalue count of " +
                    std::to_string(s.eigenvalue_count));
  }
  for (int p = 0; p < records::max_eigenvalues; ++p) {
    s.eigenvalues[p] = p < s.eigenvalue_count
                           ? layout::get_extended(record + records::eigenvalues_offset + p * layout::slot_size)
                           : 0.0L;
  }
  ++next_;
  return record;
}

std::vector<stored_spectrum> read_spectra(const char* file_name, std::int64_t graph_count, std::size_t record_size,
                                          int min_count) {
  spectrum_reader reader(file_name, graph_count, record_size, min_count);
  // Clamped as in the reader's constructor, so the loop asks for exactly as many records as the
  // reader hands out.
  std::vector<stored_spectrum> spectra(static_cast<std::size_t>(graph_count > 0 ? graph_count : 0));
  for (stored_spectrum& s : spectra) reader.next(s);
  return spectra;
}

}  // namespace spectral::catalogue
