/*
 * Appends graph entries to a byte buffer and reads them back through a cursor, checking the bytes
 * left before each read.
 */
#include "commands/graph_entry_bytes.h"

#include "error.h"

namespace spectral::search {

void append_graph_entry(layout::bytes& out, const graph_entry& e) {
  layout::append_extended(out, e.value);
  layout::append_uint64(out, e.place);
  // A negative number crosses as its two's complement bits, -1 as 2^64 - 1, and the cast in
  // entry() restores it.
  layout::append_uint64(out, static_cast<std::uint64_t>(e.number));
  layout::append_uint64(out, e.name.size());
  layout::append_text(out, e.name);
}

std::uint64_t graph_entry_reader::count() {
  need(graph_entry_bytes::count_size);
  const std::uint64_t n = layout::get_uint64(at_);
  at_ += graph_entry_bytes::count_size;
  return n;
}

graph_entry graph_entry_reader::entry() {
  need(graph_entry_bytes::name_offset);
  graph_entry e;
  e.value = layout::get_extended(at_ + graph_entry_bytes::value_offset);
  e.place = layout::get_uint64(at_ + graph_entry_bytes::place_offset);
  e.number = static_cast<std::int64_t>(layout::get_uint64(at_ + graph_entry_bytes::number_offset));
  const std::uint64_t name_size = layout::get_uint64(at_ + graph_entry_bytes::name_size_offset);
  at_ += graph_entry_bytes::name_offset;
  // The first check covered only the 40 fixed bytes; the name's length is known only now.
  need(name_size);
  e.name = std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(name_size));
  at_ += name_size;
  return e;
}

void graph_entry_reader::need(std::uint64_t size) const {
  // Compares with the bytes left, since at_ + size could overflow for a huge name size.
  if (static_cast<std::uint64_t>(end_ - at_) < size) throw error::failure(cut_short_);
}

}  // namespace spectral::search
