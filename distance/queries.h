// The distance queries of the menu.  Each writes its report file (created
// or truncated, even when nothing matches) and returns; the sorted run is
// read by record index.  Failures throw spectral::error.
#ifndef SPECTRAL_DISTANCE_QUERIES_H
#define SPECTRAL_DISTANCE_QUERIES_H

#include <cstdint>

#include "external_sort.h"
#include "result_record.h"

namespace spectral::distance {

using runs::sorted_run;

// A distance record as a report line: "first, second : distance".
std::size_t distance_line(const runs::result_record& record, char* text);

// Added to or taken from a bound: the double 1e-11 widened to extended.
extern const long double distance_tolerance;

// Every record of "distances.dat", in computation order.  Throws
// spectral::error of kind missing_file when that file cannot be opened (no
// report written).
void printAllDistances(const char* report_name);
void printAllDistancesAscending(const sorted_run& run, const char* report_name);
void printAllDistancesDescending(const sorted_run& run, const char* report_name);
// Mode 2: the distances above value + tolerance; any other mode: those
// below value - tolerance.  Ascending.
void determineLessMore(const sorted_run& run, long double value, int mode, const char* report_name);
// Mode 1: the k least; any other mode: the k largest, ascending.  k <= 0
// gives an empty report; k above the count gives every record.
void determineKDistances(const sorted_run& run, std::int64_t k, int mode, const char* report_name);
// The distances with left + tolerance < distance < right - tolerance.
void distancesInInterval(const sorted_run& run, long double left, long double right, const char* report_name);

}  // namespace spectral::distance

#endif
