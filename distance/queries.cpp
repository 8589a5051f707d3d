#include "queries.h"

#include <cerrno>

#include "report_writer.h"

const long double distance_tolerance = static_cast<long double>(1e-11);

namespace {

bool keep_all(const result_record&) { return true; }

long double distance_at(const sorted_run& run, std::int64_t index) {
  result_record record;
  run.read(index, record);
  return recordKey(record);
}

}  // namespace

void printAllDistances(const char* report_name) {
  std::unique_ptr<sorted_run> distances;
  try {
    distances = std::make_unique<sorted_run>("distances.dat");
  } catch (const file_error& error) {
    throw missing_distances(error);
  }
  report_writer report(report_name, line_kind::distance);
  writeRange(*distances, 0, distances->record_count(), false, report, keep_all);
  report.close();
}

void printAllDistancesAscending(const sorted_run& run, const char* report_name) {
  report_writer report(report_name, line_kind::distance);
  writeRange(run, 0, run.record_count(), false, report, keep_all);
  report.close();
}

void printAllDistancesDescending(const sorted_run& run, const char* report_name) {
  report_writer report(report_name, line_kind::distance);
  writeRange(run, 0, run.record_count(), true, report, keep_all);
  report.close();
}

void determineLessMore(const sorted_run& run, long double value, int mode, const char* report_name) {
  report_writer report(report_name, line_kind::distance);
  const std::int64_t n = run.record_count();
  if (mode == 2) {
    const long double bound = value + distance_tolerance;
    // Binary search for a starting record; records before it are below the
    // value.
    std::int64_t lo = 0;
    std::int64_t hi = n - 1;
    bool lo_moved = false;
    std::int64_t start = -1;
    while (lo + 1 < hi) {
      const std::int64_t mid = (lo + hi) / 2;
      const long double d = distance_at(run, mid);
      if (d > value) {
        hi = mid;
      } else if (d < value) {
        lo = mid;
        lo_moved = true;
      } else {
        start = mid;
        break;
      }
    }
    if (start < 0) start = lo_moved ? lo + 1 : 0;
    writeRange(run, start, n, false, report, [bound](const result_record& r) { return recordKey(r) > bound; });
  } else {
    const long double bound = value - distance_tolerance;
    scanForward(run, 0, [&](const result_record& r) {
      if (!(recordKey(r) < bound)) return false;
      report.line(r);
      return true;
    });
  }
  report.close();
}

void determineKDistances(const sorted_run& run, std::int64_t k, int mode, const char* report_name) {
  report_writer report(report_name, line_kind::distance);
  const std::int64_t n = run.record_count();
  if (k > 0) {
    const std::int64_t count = k < n ? k : n;
    const std::int64_t begin = mode == 1 ? 0 : n - count;
    writeRange(run, begin, begin + count, false, report, keep_all);
  }
  report.close();
}

void distancesInInterval(const sorted_run& run, long double left, long double right, const char* report_name) {
  report_writer report(report_name, line_kind::distance);
  const std::int64_t n = run.record_count();
  std::int64_t lo = 0;
  std::int64_t hi = n - 1;
  while (lo + 1 < hi) {
    const std::int64_t mid = (lo + hi) / 2;
    if (distance_at(run, mid) > left) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const long double low_bound = left + distance_tolerance;
  const long double high_bound = right - distance_tolerance;
  scanForward(run, lo, [&](const result_record& r) {
    const long double d = recordKey(r);
    if (!(d < high_bound)) return false;
    if (d > low_bound) report.line(r);
    return true;
  });
  report.close();
}
