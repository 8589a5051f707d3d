// The graphs of one part of a split run as one block of bytes: the form in
// which a rank keeps them, sends them to other ranks and records them in a
// checkpoint, so that all three are the same bytes.
//
// A record, little-endian, fields back to back:
//   position   8 bytes  the graph's place among the graphs of its input
//                       file, from 0 (0 for graphs from nauty-geng, which
//                       are ordered by their graph6 form instead)
//   number     8 bytes  the number the graph is named by (its place from
//                       1, or its catalogue header's number)
//   name size  2 bytes  then that many bytes of its graph6 form (none
//                       when graphs are named by number)
//   data size  4 bytes  then that many bytes of data: the characteristic
//                       polynomial key (cospectral), or the order in one
//                       byte and the spectrum's ticks in 8 bytes each
#ifndef SPECTRAL_SEARCH_PARTS_PART_RECORDS_H
#define SPECTRAL_SEARCH_PARTS_PART_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "byte_layout.h"

namespace spectral::search::records {

constexpr std::size_t position_offset = 0;
constexpr std::size_t number_offset = 8;
constexpr std::size_t name_size_offset = 16;
constexpr std::size_t name_offset = 18;
// The data size follows the name, then the data.
constexpr std::size_t fixed_size = name_offset + 4;

static_assert(fixed_size == 22, "8 + 8 + 2 bytes before the name, 4 after it");

struct record {
  std::uint64_t position = 0;
  std::int64_t number = 0;
  std::string_view name;
  const unsigned char* data = nullptr;
  std::size_t data_size = 0;
  // The whole record's bytes, to pass it on unchanged.
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

// Appends one record to out; throws spectral::error for a name or data
// too long for its size field.
void append(byte_buffer& out, std::uint64_t position, std::int64_t number, std::string_view name,
            const unsigned char* data, std::size_t data_size);

// Reads the records of a block one after another; throws spectral::error
// (kind failure) naming `what` when the block does not divide into whole
// records.
class reader {
 public:
  reader(const byte_buffer& block, const char* what) : reader(block.data(), block.data() + block.size(), what) {}
  reader(const unsigned char* begin, const unsigned char* end, const char* what) : at_(begin), end_(end), what_(what) {}
  // It points into the block, which must outlive it.
  reader(byte_buffer&& block, const char* what) = delete;
  bool next(record& out);

 private:
  const unsigned char* at_;
  const unsigned char* end_;
  const char* what_;
};

// The records of several blocks, in block order; they point into the
// blocks, which must outlive them (hence no temporaries).
std::vector<record> all_records(const std::vector<byte_buffer>& blocks, const char* what);
std::vector<record> all_records(std::vector<byte_buffer>&& blocks, const char* what) = delete;

// The spectrum data of a record: order, then ticks (spectrum_order throws
// spectral::error for data of another size).
void spectrum_data(const std::int64_t* ticks, int order, std::vector<unsigned char>& out);
int spectrum_order(const record& r);
std::int64_t spectrum_tick(const record& r, int p);

}  // namespace spectral::search::records

#endif
