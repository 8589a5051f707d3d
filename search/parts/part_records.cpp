/*
 * Packs graph records into byte blocks and reads them back. append grows a block by one record;
 * reader::next walks a block and hands out views into it, which all_records gathers from several
 * blocks, so no block may change or go while its records are in use. The spectrum functions handle
 * the data field alone, and spectrum_tick checks nothing, so spectrum_order has to accept the
 * record first.
 */
#include "parts/part_records.h"

#include <string>

#include "error.h"

namespace spectral::search::records {

void append(byte_buffer& out, std::uint64_t position, std::int64_t number, std::string_view name,
            const unsigned char* data, std::size_t data_size) {
  // Checked before out grows, so a refused record leaves the block as it was; a size cut to fit
  // its field would make the reader lose its place.
  if (name.size() > 0xffff || data_size > 0xffffffffULL) throw error::failure("a record field too large");
  const std::size_t at = out.size();
  out.resize(at + fixed_size + name.size() + data_size);
  unsigned char* p = out.data() + at;
  layout::put_uint64(p + position_offset, position);
  layout::put_uint64(p + number_offset, static_cast<std::uint64_t>(number));
  layout::put_uint16(p + name_size_offset, static_cast<std::uint16_t>(name.size()));
  for (std::size_t k = 0; k < name.size(); ++k) p[name_offset + k] = static_cast<unsigned char>(name[k]);
  unsigned char* size_at = p + name_offset + name.size();
  layout::put_uint32(size_at, static_cast<std::uint32_t>(data_size));
  for (std::size_t k = 0; k < data_size; ++k) size_at[4 + k] = data[k];
}

bool reader::next(record& out) {
  if (at_ == end_) return false;
  const auto broken = [&]() { return error::failure(std::string(what_) + ": a record cut short"); };
  // Each length is checked before the bytes it covers are read. fixed_size + name_size reaches
  // just past the data size field, so that field can be read before the data itself is checked.
  if (static_cast<std::size_t>(end_ - at_) < fixed_size) throw broken();
  const std::size_t name_size = layout::get_uint16(at_ + name_size_offset);
  if (static_cast<std::size_t>(end_ - at_) < fixed_size + name_size) throw broken();
  const unsigned char* size_at = at_ + name_offset + name_size;
  const std::size_t data_size = layout::get_uint32(size_at);
  const std::size_t size = fixed_size + name_size + data_size;
  if (static_cast<std::size_t>(end_ - at_) < size) throw broken();
  out.position = layout::get_uint64(at_ + position_offset);
  out.number = static_cast<std::int64_t>(layout::get_uint64(at_ + number_offset));
  out.name = std::string_view(reinterpret_cast<const char*>(at_ + name_offset), name_size);
  out.data = size_at + 4;
  out.data_size = data_size;
  out.bytes = at_;
  out.size = size;
  at_ += size;
  return true;
}

std::vector<record> all_records(const std::vector<byte_buffer>& blocks, const char* what) {
  std::vector<record> all;
  for (const byte_buffer& block : blocks) {
    reader in(block, what);
    record r;
    while (in.next(r)) all.push_back(r);
  }
  return all;
}

void spectrum_data(const std::int64_t* ticks, int order, std::vector<unsigned char>& out) {
  // Order 3 gives 1 + 24 = 25 bytes, the size spectrum_order expects.
  out.resize(1 + 8 * static_cast<std::size_t>(order));
  out[0] = static_cast<unsigned char>(order);
  for (int p = 0; p < order; ++p) layout::put_uint64(out.data() + 1 + 8 * p, static_cast<std::uint64_t>(ticks[p]));
}

int spectrum_order(const record& r) {
  // Empty data is refused first, as data[0] is read next.
  if (r.data_size == 0 || r.data_size != 1 + 8 * static_cast<std::size_t>(r.data[0])) {
    throw error::failure("a spectrum record of the wrong size");
  }
  return r.data[0];
}

std::int64_t spectrum_tick(const record& r, int p) {
  return static_cast<std::int64_t>(layout::get_uint64(r.data + 1 + 8 * static_cast<std::size_t>(p)));
}

}  // namespace spectral::search::records
