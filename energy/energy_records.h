// The energy tool's records.
//
//   energy_spectrum_record (544 bytes, "array.dat" of the energy tool)
//     0-527  as spectrum_record
//     528-543 two_times_edges   x87 extended value in a 16-byte slot
//   energy_record (32 bytes, "energy.dat" and the sorted runs)
//     0-3    graph_number   int32
//     4-15   unused (zeros)
//     16-31  energy: x87 extended value in a 16-byte slot (the sort key)
#ifndef SPECTRAL_ENERGY_ENERGY_RECORDS_H
#define SPECTRAL_ENERGY_ENERGY_RECORDS_H

#include <cstddef>

#include "result_record.h"
#include "spectrum_record.h"

namespace spectral::energy::records {
constexpr std::size_t two_times_edges_offset = catalogue::records::spectrum_record_size;
constexpr std::size_t energy_spectrum_record_size = two_times_edges_offset + layout::slot_size;
constexpr std::size_t graph_number_offset = 0;
constexpr std::size_t energy_offset = runs::records::key_offset;
static_assert(energy_spectrum_record_size == 544, "energy_spectrum_record layout");
static_assert(energy_offset == 16, "energy_record layout");
}  // namespace spectral::energy::records

#endif
