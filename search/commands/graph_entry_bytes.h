// One graph with a value, as the answers that name graphs cross ranks and
// parts: closest's nearest graphs (closest.h) and an energy tally's
// extremes and list (energies.h).  Little-endian, back to back:
//   value      16 bytes, the x87 value in a slot (byte_layout.h)
//   place       8 bytes, the graph's place (among the candidates, or in
//               its input), from 0
//   number      8 bytes, the number it is named by
//   name size   8 bytes, then that many bytes of its graph6 form (or none)
// A list of entries is led by its entry count, 8 bytes, as are the other
// counts the owners put around them.
#ifndef SPECTRAL_SEARCH_COMMANDS_GRAPH_ENTRY_BYTES_H
#define SPECTRAL_SEARCH_COMMANDS_GRAPH_ENTRY_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_layout.h"

namespace spectral::search {

namespace graph_entry_bytes {
constexpr std::size_t count_size = 8;
constexpr std::size_t value_offset = 0;
constexpr std::size_t place_offset = value_offset + layout::slot_size;
constexpr std::size_t number_offset = place_offset + 8;
constexpr std::size_t name_size_offset = number_offset + 8;
constexpr std::size_t name_offset = name_size_offset + 8;
static_assert(name_offset == 40, "a graph entry: 16 + 8 + 8 + 8 bytes before its name");
}  // namespace graph_entry_bytes

struct graph_entry {
  long double value = 0;
  std::uint64_t place = 0;
  std::int64_t number = 0;
  std::string_view name;  // as read: points into the bytes read
};

void append_graph_entry(layout::bytes& out, const graph_entry& e);

// Reads counts and entries from the front of a block of bytes; throws
// spectral::error (failure) with the owner's message `cut_short` for bytes
// that end inside a field or a name.  The block must outlive the entries.
class graph_entry_reader {
 public:
  graph_entry_reader(const layout::bytes& in, const char* cut_short)
      : at_(in.data()), end_(in.data() + in.size()), cut_short_(cut_short) {}
  std::uint64_t count();
  graph_entry entry();
  bool at_end() const { return at_ == end_; }

 private:
  void need(std::uint64_t size) const;
  const unsigned char* at_;
  const unsigned char* end_;
  const char* cut_short_;
};

}  // namespace spectral::search

#endif
