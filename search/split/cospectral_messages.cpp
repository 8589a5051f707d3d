/*
 * Packs and unpacks what ranks exchange in a cospectral run: graph keys, then counts and classes
 * for the root to total and list. Keys and classes travel as records, a class nesting its members'
 * records as data; counts are bare uint64 values.
 */
#include "split/cospectral_messages.h"

#include "error.h"

namespace spectral::search::cospectral_messages {

void append_key(byte_buffer& to, const records::record& graph, bool named) {
  if (named) {
    to.insert(to.end(), graph.bytes, graph.bytes + graph.size);
  } else {
    // The empty name saves bytes; the key itself must stay whole, since the receiver hashes and
    // groups by it.
    records::append(to, graph.position, graph.number, {}, graph.data, graph.data_size);
  }
}

byte_buffer counts_message(const cospectral_counts& counts) {
  layout::bytes message;
  for (const std::uint64_t v : {counts.graphs, counts.with_mate, counts.distinct, counts.classes}) {
    layout::append_uint64(message, v);
  }
  // Two class sizes, for example, give 4 * 8 + 2 * 16 = 64 bytes.
  for (const auto& [size, classes] : counts.classes_of_size) {
    layout::append_uint64(message, size);
    layout::append_uint64(message, classes);
  }
  return message;
}

cospectral_counts read_counts(const byte_buffer& message) {
  // The length is tested first because the unsigned subtraction would wrap on a shorter message.
  if (message.size() < sizes_offset || (message.size() - sizes_offset) % size_entry_bytes != 0) {
    throw error::failure("a cospectral count message of " + std::to_string(message.size()) + " bytes");
  }
  const unsigned char* at = message.data();
  cospectral_counts counts;
  counts.graphs = layout::get_uint64(at + graphs_offset);
  counts.with_mate = layout::get_uint64(at + with_mate_offset);
  counts.distinct = layout::get_uint64(at + distinct_offset);
  counts.classes = layout::get_uint64(at + classes_offset);
  for (std::size_t entry = sizes_offset; entry < message.size(); entry += size_entry_bytes) {
    counts.classes_of_size[layout::get_uint64(at + entry + entry_size_offset)] +=
        layout::get_uint64(at + entry + entry_classes_offset);
  }
  return counts;
}

void append_class(byte_buffer& to, const std::vector<records::record>& members) {
  byte_buffer graphs;
  for (const records::record& g : members) records::append(graphs, g.position, g.number, g.name, nullptr, 0);
  // The outer record borrows the first member's identity, so sorting classes orders them by first
  // graph; members must not be empty.
  const records::record& first = members.front();
  records::append(to, first.position, first.number, first.name, graphs.data(), graphs.size());
}

std::vector<named_graph> class_members(const records::record& message) {
  std::vector<named_graph> members;
  records::reader in(message.data, message.data + message.data_size, "a class");
  for (records::record g; in.next(g);) members.push_back({g.number, g.name});
  return members;
}

}  // namespace spectral::search::cospectral_messages
