/*
 * Writes and reads graph labels of varying length. Readers find a label's end from its size field,
 * either testing first with whole_label whether enough bytes have arrived, or calling read_label,
 * which throws when they have not.
 */
#include "split/label_bytes.h"

#include "error.h"

namespace spectral::search {

void append_label(spectral::layout::bytes& out, const graph_label& g) {
  // The size field has two bytes, so 65535 is the longest form; checking before the resize leaves
  // out unchanged on failure.
  if (g.form.size() > 0xffff) throw spectral::error::failure("a graph6 form too long to send");
  const std::size_t at = out.size();
  out.resize(at + label_bytes::form_offset);
  spectral::layout::put_uint64(out.data() + at + label_bytes::place_offset, g.place);
  spectral::layout::put_uint64(out.data() + at + label_bytes::number_offset, static_cast<std::uint64_t>(g.number));
  spectral::layout::put_uint16(out.data() + at + label_bytes::form_size_offset, static_cast<std::uint16_t>(g.form.size()));
  spectral::layout::append_text(out, g.form);
}

namespace {

std::size_t form_size(const unsigned char* label) {
  return spectral::layout::get_uint16(label + label_bytes::form_size_offset);
}

}  // namespace

std::size_t whole_label(const unsigned char* p, std::size_t available) {
  // The form's size can be read only once the fixed 18 bytes are there. A form of 5 bytes needs
  // 23, so 20 available bytes give 0.
  if (available < label_bytes::form_offset) return 0;
  const std::size_t size = label_bytes::form_offset + form_size(p);
  return available < size ? 0 : size;
}

std::size_t read_label(const spectral::layout::bytes& in, std::size_t at, graph_label& g) {
  const auto cut_short = [] { return spectral::error::failure("a graph's label cut short between ranks"); };
  if (in.size() < at + label_bytes::form_offset) throw cut_short();
  const unsigned char* p = in.data() + at;
  g.place = spectral::layout::get_uint64(p + label_bytes::place_offset);
  g.number = static_cast<std::int64_t>(spectral::layout::get_uint64(p + label_bytes::number_offset));
  const std::size_t size = form_size(p);
  if (in.size() < at + label_bytes::form_offset + size) throw cut_short();
  // The form is not copied: g is good only while in keeps its bytes, and kept_label holds one
  // longer.
  g.form = std::string_view(reinterpret_cast<const char*>(p + label_bytes::form_offset), size);
  return at + label_bytes::form_offset + size;
}

}  // namespace spectral::search
