// The distance tools' kind of result record, one per pair of graphs, in
// "distances.dat" and the sorted runs:
//
//   distance_record (32 bytes)
//     0-3    first_graph    int32: graph number of the earlier graph of the pair
//     4-7    second_graph   int32: graph number of the later graph
//     8-15   unused (zeros)
//     16-31  distance: x87 extended value in a 16-byte slot (the sort key)
#ifndef SPECTRAL_DISTANCE_DISTANCE_RECORD_H
#define SPECTRAL_DISTANCE_DISTANCE_RECORD_H

#include <cstddef>

#include "result_record.h"

namespace spectral::distance::records {
constexpr std::size_t first_graph_offset = 0;
constexpr std::size_t second_graph_offset = 4;
constexpr std::size_t distance_offset = runs::records::key_offset;
static_assert(distance_offset == 16 && runs::records::result_record_size == 32, "distance_record layout");
}  // namespace spectral::distance::records

#endif
