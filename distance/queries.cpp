/*
 * Answers the distance queries by turning ranges of records into report lines. Apart from
 * printAllDistances, which reads distances.dat in computation order, the queries take a run sorted
 * ascending by key, and the selections rest on that order: a range is found by index or with
 * runs::first_after, or a scan stops at the first record past its bound.
 */
#include "queries.h"

#include "distance_record.h"
#include "number_text.h"
#include "report_writer.h"
#include "run_search.h"

namespace spectral::distance {

using runs::record_key;
using runs::report_writer;
using runs::result_record;

// Adds no terminating zero, so the returned length is what delimits the line; graphs 3 and 7 give
// a line starting "3, 7 : ".
std::size_t distance_line(const result_record& record, char* text) {
  std::size_t length = console::format_integer(layout::get_int32(record.bytes + records::first_graph_offset), text);
  text[length++] = ',';
  text[length++] = ' ';
  length += console::format_integer(layout::get_int32(record.bytes + records::second_graph_offset), text + length);
  text[length++] = ' ';
  text[length++] = ':';
  text[length++] = ' ';
  length += console::format_general(record_key(record), 12, text + length);
  text[length++] = '\n';
  return length;
}

const long double distance_tolerance = static_cast<long double>(1e-11);

namespace {

bool keep_all(const result_record&) { return true; }

}  // namespace

void printAllDistances(const char* report_name) {
  // Opened before the report is created, so a missing file leaves an earlier report as it was.
  const std::unique_ptr<sorted_run> distances = sorted_run::open_existing("distances.dat");
  report_writer report(report_name, distance_line);
  runs::write_range(*distances, 0, distances->record_count(), false, report, keep_all);
  report.close();
}

void printAllDistancesAscending(const sorted_run& run, const char* report_name) {
  report_writer report(report_name, distance_line);
  runs::write_range(run, 0, run.record_count(), false, report, keep_all);
  report.close();
}

void printAllDistancesDescending(const sorted_run& run, const char* report_name) {
  report_writer report(report_name, distance_line);
  runs::write_range(run, 0, run.record_count(), true, report, keep_all);
  report.close();
}

// The bounds are strict and moved away from value: for value 2, mode 2 lists keys above
// 2.00000000001 and the other modes keys below 1.99999999999, so a distance of exactly 2 is in
// neither report.
void determineLessMore(const sorted_run& run, long double value, int mode, const char* report_name) {
  report_writer report(report_name, distance_line);
  const std::int64_t n = run.record_count();
  if (mode == 2) {
    // The records above the bound are the end of the run; the filter also
    // leaves out any NaN the key order puts after them.
    const long double bound = value + distance_tolerance;
    runs::write_range(run, runs::first_after(run, bound), n, false, report,
                      [bound](const result_record& r) { return record_key(r) > bound; });
  } else {
    const long double bound = value - distance_tolerance;
    runs::scan_forward(run, 0, [&](const result_record& r) {
      // The negated less-than makes a NaN key end the scan too.
      if (!(record_key(r) < bound)) return false;
      report.line(r);
      return true;
    });
  }
  report.close();
}

void determineKDistances(const sorted_run& run, std::int64_t k, int mode, const char* report_name) {
  report_writer report(report_name, distance_line);
  const std::int64_t n = run.record_count();
  if (k > 0) {
    // With n = 10 and k = 3, mode 1 takes records 0 to 2 and the other modes 7 to 9; k = 15 is cut
    // to 10, which keeps begin from going negative.
    const std::int64_t count = k < n ? k : n;
    const std::int64_t begin = mode == 1 ? 0 : n - count;
    runs::write_range(run, begin, begin + count, false, report, keep_all);
  }
  report.close();
}

void distancesInInterval(const sorted_run& run, long double left, long double right, const char* report_name) {
  report_writer report(report_name, distance_line);
  const long double low_bound = left + distance_tolerance;
  const long double high_bound = right - distance_tolerance;
  // From the first record above the interval's left end to the first one
  // not below its right end; an interval whose ends leave no room between
  // them lists nothing.
  runs::scan_forward(run, runs::first_after(run, low_bound), [&](const result_record& r) {
    const long double d = record_key(r);
    // With left = right = 1, low_bound lies above high_bound, so the first record scanned already
    // fails here and the report stays empty.
    if (!(d < high_bound)) return false;
    if (d > low_bound) report.line(r);
    return true;
  });
  report.close();
}

}  // namespace spectral::distance
