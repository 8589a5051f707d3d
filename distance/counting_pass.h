// The counting pass: one distance record per pair of stored graphs, in pair
// order (0, 1), (0, 2), ..., (N-2, N-1), into "distances.dat".
#ifndef DISTANCE_COUNTING_PASS_H
#define DISTANCE_COUNTING_PASS_H

#include <cstdint>
#include <vector>

#include "external_sort.h"

// The spectra of "array.dat", held in memory for the pass (528 bytes each).
struct stored_spectrum {
  std::int32_t graph_number;
  std::int32_t eigenvalue_count;
  long double eigenvalues[32];  // zeros past the count
};

// Reads the graph_count spectrum records of a file of record_size-byte
// records (the energy tool's are longer).  Throws file_error.
std::vector<stored_spectrum> readSpectra(const char* file_name, std::int64_t graph_count, std::size_t record_size);

// The L1 distance of two sorted spectra, summed in extended precision in
// ascending position order over the larger of the two counts; a missing
// eigenvalue counts as 0.  For equal orders this is the plain sum.
long double spectralDistance(const stored_spectrum& first, const stored_spectrum& second);

// Bytes that the counting and sorting passes will write for graph_count
// graphs: the distance file and the sort's run files.
std::uint64_t bytesNeededForDistances(std::int64_t graph_count);

// Writes "Counting distances, please wait...", checks the free space, then
// writes "distances.dat" and hands every record, in the same order, to the
// sort.  Throws file_error (also when the file system lacks room).
void countDistances(const char* tool_name, std::int64_t graph_count, sorted_run_builder& sort);

#endif
