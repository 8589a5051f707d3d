// A graph's label (commands/pair_order.h) as the ranks of a split run send
// it to rank 0, with the pairs and the neighbours' lines it names:
//   place      8 bytes  uint64, its place in the input (0 for nauty-geng's)
//   number     8 bytes  int64, the number it is named by
//   form size  2 bytes  uint16, then that many bytes of its graph6 form
//                       (none when graphs are named by number)
// little-endian, back to back, 18 bytes and the form.
#ifndef SPECTRAL_SEARCH_SPLIT_LABEL_BYTES_H
#define SPECTRAL_SEARCH_SPLIT_LABEL_BYTES_H

#include <cstddef>
#include <string>

#include "byte_layout.h"
#include "commands/pair_order.h"
#include "parts/part_records.h"

namespace spectral::search {

namespace label_bytes {
constexpr std::size_t place_offset = 0;
constexpr std::size_t number_offset = 8;
constexpr std::size_t form_size_offset = 16;
constexpr std::size_t form_offset = 18;
}  // namespace label_bytes

// A part record's label: its form where the record carries one (only with
// --names graph6).
inline graph_label label_of(const records::record& r) { return {r.number, r.position, r.name}; }

void append_label(spectral::layout::bytes& out, const graph_label& g);
// The bytes of the label at p, or 0 when the `available` bytes there do
// not hold all of it.
std::size_t whole_label(const unsigned char* p, std::size_t available);
// The label at `at`, its form pointing into in; returns where the next
// field begins.  Throws spectral::error (a failure) for a label cut short.
std::size_t read_label(const spectral::layout::bytes& in, std::size_t at, graph_label& g);

// A label that keeps its form, for answers held beyond the bytes they came in.
struct kept_label {
  std::int64_t number = 0;
  std::uint64_t place = 0;
  std::string form;

  kept_label() = default;
  explicit kept_label(const graph_label& g) : number(g.number), place(g.place), form(g.form) {}
  graph_label view() const { return {number, place, form}; }
};

}  // namespace spectral::search

#endif
