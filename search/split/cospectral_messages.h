// What the ranks of a split cospectral run send each other, all of it
// little-endian and built with base/byte_layout.h.
//
// A key, sent to the rank that owns it (all_to_all; the owner is the
// key's FNV-1a modulo the ranks): the graph's part record (part_records.h)
// with its polynomial key as data, its graph6 name kept only with --list.
//
// A rank's counts, gathered on rank 0:
//   graphs     8 bytes  at graphs_offset
//   with mate  8 bytes  at with_mate_offset
//   distinct   8 bytes  at distinct_offset
//   classes    8 bytes  at classes_offset
//   then, from sizes_offset, one entry of size_entry_bytes for each class
//   size, ascending:
//   size       8 bytes  at entry_size_offset
//   classes    8 bytes  at entry_classes_offset  (the classes of that size)
//
// A rank's classes (--list), gathered on rank 0: one part record per class,
// whose position, number and name are its first graph's (rank 0 orders
// the classes by them) and whose data is the class's graphs in input order,
// each a part record with no data.
#ifndef SPECTRAL_SEARCH_SPLIT_COSPECTRAL_MESSAGES_H
#define SPECTRAL_SEARCH_SPLIT_COSPECTRAL_MESSAGES_H

#include <cstddef>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/cospectral.h"
#include "parts/part_records.h"

namespace spectral::search::cospectral_messages {

constexpr std::size_t graphs_offset = 0;
constexpr std::size_t with_mate_offset = 8;
constexpr std::size_t distinct_offset = 16;
constexpr std::size_t classes_offset = 24;
constexpr std::size_t sizes_offset = 32;
constexpr std::size_t entry_size_offset = 0;
constexpr std::size_t entry_classes_offset = 8;
constexpr std::size_t size_entry_bytes = 16;

static_assert(with_mate_offset == graphs_offset + 8 && distinct_offset == with_mate_offset + 8 &&
                  classes_offset == distinct_offset + 8 && sizes_offset == classes_offset + 8,
              "the four counts are 8-byte fields back to back");
static_assert(entry_classes_offset == entry_size_offset + 8 && size_entry_bytes == entry_classes_offset + 8,
              "a size entry is two 8-byte fields");

// Appends graph's record to `to` as the key message, named or not.
void append_key(byte_buffer& to, const records::record& graph, bool named);

byte_buffer counts_message(const cospectral_counts& counts);
// Throws spectral::error (failure) for a message of the wrong size.
cospectral_counts read_counts(const byte_buffer& message);

// Appends the class of `members` (two or more, in input order).
void append_class(byte_buffer& to, const std::vector<records::record>& members);
// The graphs of a class record, viewing its bytes.
std::vector<named_graph> class_members(const records::record& message);

}  // namespace spectral::search::cospectral_messages

#endif
