// The counting pass: one distance record per pair of stored graphs, in pair
// order (0, 1), (0, 2), ..., (N-2, N-1), into "distances.dat".
#ifndef SPECTRAL_DISTANCE_COUNTING_PASS_H
#define SPECTRAL_DISTANCE_COUNTING_PASS_H

#include <cstdint>
#include <vector>

#include "external_sort.h"
#include "spectrum_record.h"

namespace spectral::distance {

using catalogue::stored_spectrum;

// The L1 distance of two sorted spectra, summed in extended precision in
// ascending position order over the larger of the two counts; a missing
// eigenvalue counts as 0.  For equal orders this is the plain sum.
long double spectral_distance(const stored_spectrum& first, const stored_spectrum& second);

// Bytes that the counting and sorting passes will write for graph_count
// graphs: the distance file and the sort's run files.
std::uint64_t bytes_needed_for_distances(std::int64_t graph_count, const runs::sort_settings& sort);

// Writes "Counting distances, please wait...", checks the free space, then
// writes "distances.dat" and hands every record, in the same order, to the
// sort.  Throws spectral::error (also when the file system lacks room).
void count_distances(const char* tool_name, std::int64_t graph_count, const runs::sort_settings& settings,
                     runs::sorted_run_builder& sort);

}  // namespace spectral::distance

#endif
