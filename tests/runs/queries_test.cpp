// The distance queries on small sorted runs, each report compared with a
// plain filter over the run's records: bounds at value +- tolerance, ties,
// empty ranges, an interval whose ends leave no room, k <= 0 and k above
// the count.  The run searches of run_search.h are checked beside them.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "external_sort.h"
#include "queries.h"
#include "run_search.h"
#include "runs_test_support.h"

namespace {

using namespace runs_test;
using spectral::distance::distance_tolerance;
using spectral::runs::record_key;
using spectral::runs::sorted_run;

// The double 1e-11 widened, not the literal 1e-11L, which can differ in its last digits. The
// filters below need exactly the value the queries use.
const long double tol = static_cast<long double>(1e-11);

// One representable step up or down, the smallest change that moves a distance across a strict
// bound.
long double above(long double x) { return std::nextafter(x, std::numeric_limits<long double>::infinity()); }
long double below(long double x) { return std::nextafter(x, -std::numeric_limits<long double>::infinity()); }

// Distances around the bounds the queries below use: each bound itself, the
// neighbouring values, and ties.
std::vector<long double> distances() {
  // Written as the same expressions the filters compute, so 1.0L + tol here equals the bound
  // exactly and must be left out, while above(1.0L + tol) must be kept. The order is unsorted on
  // purpose of the sort; the count, 23, is repeated in run_shapes, in the k cases and in the
  // search test, and has to change with it.
  return {0.0L,       0.0L,          1e-12L,           1.0L,       1.0L,        1.0L,         1.0L + tol,
          1.0L - tol, above(1.0L + tol), below(1.0L - tol), 2.0L, 2.0L - tol, 2.0L + tol, above(2.0L - tol),
          below(2.0L - tol), 2.0L, 2.0L, 7.0L, 1e13L, 1e13L, 1e13L + 1.0L, 3e-11L, 2 * tol};
}

// A query and the plain filter its report must match.
struct query_case {
  const char* name;
  std::function<void(const sorted_run&, const char*)> run_query;
  // index is the record's place in the sorted run and count the run's length; the k queries decide
  // by these, the others by distance alone.
  std::function<bool(std::int64_t index, std::int64_t count, long double distance)> keep;
};

std::vector<query_case> query_cases() {
  std::vector<query_case> cases;
  auto less = [&cases](const char* name, long double value) {
    // The stored functions copy value, because they run long after this helper's arguments are
    // gone; only the helper itself refers to cases.
    cases.push_back({name, [value](const sorted_run& run, const char* report) {
                       spectral::distance::determineLessMore(run, value, 1, report);
                     },
                     [value](std::int64_t, std::int64_t, long double d) { return d < value - tol; }});
  };
  auto larger = [&cases](const char* name, long double value) {
    cases.push_back({name, [value](const sorted_run& run, const char* report) {
                       spectral::distance::determineLessMore(run, value, 2, report);
                     },
                     [value](std::int64_t, std::int64_t, long double d) { return d > value + tol; }});
  };
  auto least = [&cases](const char* name, std::int64_t k, int mode) {
    cases.push_back({name, [k, mode](const sorted_run& run, const char* report) {
                       spectral::distance::determineKDistances(run, k, mode, report);
                     },
                     [k, mode](std::int64_t index, std::int64_t count, long double) {
                       // For the 7 largest of 23 this keeps indexes 16 to 22. With k = 1000 the
                       // limit is -977 and everything stays; with k = -1 it is 24 and nothing
                       // does.
                       return mode == 1 ? index < k : index >= count - k;
                     }});
  };
  auto inside = [&cases](const char* name, long double left, long double right) {
    cases.push_back({name, [left, right](const sorted_run& run, const char* report) {
                       spectral::distance::distancesInInterval(run, left, right, report);
                     },
                     [left, right](std::int64_t, std::int64_t, long double d) {
                       return left + tol < d && d < right - tol;
                     }});
  };
  less("less_than_one", 1.0L);
  less("less_than_two", 2.0L);
  less("less_than_zero_is_empty", 0.0L);
  // tol - tol is exactly 0, and the two zero distances are not below it, so the report is empty.
  less("less_than_a_tolerance", tol);
  less("less_than_huge_is_all", 1e30L);
  larger("larger_than_one", 1.0L);
  larger("larger_than_two", 2.0L);
  // Starts above tol, so 0, 0 and 1e-12 drop out while 2 * tol stays.
  larger("larger_than_zero", 0.0L);
  larger("larger_than_below_zero_is_all", -1.0L);
  larger("larger_than_the_largest_is_empty", 1e13L + 1.0L);
  larger("larger_than_a_tie_of_huge_values", 1e13L);  // 1e13 + tol rounds to 1e13
  larger("larger_than_just_below_a_bound", below(1.0L));
  for (const int mode : {1, 2}) {
    const bool first = mode == 1;
    least(first ? "k_least_minus_one" : "k_largest_minus_one", -1, mode);
    least(first ? "k_least_zero" : "k_largest_zero", 0, mode);
    least(first ? "k_least_one" : "k_largest_one", 1, mode);
    least(first ? "k_least_seven" : "k_largest_seven", 7, mode);
    // On the shorter runs 7 and 23 also exceed the count, so these cases test that limit too.
    least(first ? "k_least_all" : "k_largest_all", 23, mode);
    least(first ? "k_least_beyond_all" : "k_largest_beyond_all", 1000, mode);
  }
  // Only above(1.0L + tol) and below(2.0L - tol) lie strictly inside, one record at each end.
  inside("between_one_and_two", 1.0L, 2.0L);
  inside("between_zero_and_one", 0.0L, 1.0L);
  inside("around_everything", -1.0L, 1e30L);
  inside("a_point_is_empty", 1.0L, 1.0L);
  inside("within_the_tolerance_is_empty", 1.0L - tol, 1.0L + tol);
  inside("left_above_right_is_empty", 2.0L, 1.0L);
  inside("above_everything_is_empty", 1e14L, 1e15L);
  inside("below_everything_is_empty", -5.0L, -1.0L);
  // Both records at 1e13 are left out and only 1e13 + 1 remains.
  inside("from_a_tie_of_huge_values", 1e13L, 1e14L);
  inside("between_neighbours_of_the_bounds", below(1.0L), above(2.0L));
  return cases;
}

// The runs the queries are asked on: empty, one record, two, and the whole
// table in three chunks.
struct run_shape {
  const char* name;
  // At most 23. One record is a single 0, and two records are the tie of zeros.
  std::size_t distances;  // the first this many of distances()
};
const run_shape run_shapes[] = {{"empty", 0}, {"one", 1}, {"two", 2}, {"all", 23}};

class distance_queries : public private_directory {
 protected:
  // Numbers the graphs from 1 in table order, so tied distances still give different records.
  // count must not exceed the size of distances(), since keys is indexed without a check.
  std::unique_ptr<sorted_run> make_run(std::size_t count) {
    const std::vector<long double> keys = distances();
    std::vector<result_record> input;
    for (std::size_t k = 0; k < count; ++k) input.push_back(make_record(static_cast<std::int32_t>(k + 1), keys[k]));
    write_file("distances.dat", input);
    spectral::runs::sort_settings small;
    // Cuts 23 records into chunks of 8, 8 and 7, so the full run has to be merged; the smaller
    // shapes fit in one chunk.
    small.chunk_records = 8;
    small.threads = 1;
    return spectral::runs::externalSort("distances.dat", "Sorting distances, please wait...", small);
  }
};

TEST_F(distance_queries, reports_are_the_plain_filter_of_the_run) {
  // Stops the test at once if the tolerances differ, since every filter below would then be using
  // the wrong bounds.
  ASSERT_EQ(distance_tolerance, tol);
  const std::vector<query_case> cases = query_cases();
  for (const run_shape& shape : run_shapes) {
    const std::unique_ptr<sorted_run> run = make_run(shape.distances);
    // The expected lines come from the run file itself, so ties are expected in the order the sort
    // left them. Whether that order is right is not checked here.
    const std::vector<result_record> records = records_of(read_file(run->name()));
    const std::int64_t count = static_cast<std::int64_t>(records.size());
    for (const query_case& c : cases) {
      SCOPED_TRACE(std::string(shape.name) + " run, " + c.name);
      std::string expected;
      for (std::int64_t k = 0; k < count; ++k) {
        const result_record& r = records[static_cast<std::size_t>(k)];
        if (!c.keep(k, count, record_key(r))) continue;
        char line[128];
        // distance_line fills the buffer before append reads it, and its result bounds how much is
        // taken. The buffer must hold the longest line.
        expected.append(line, spectral::distance::distance_line(r, line));
      }
      // Each case writes to the same name, so a report that kept lines from the case before would
      // fail the comparison.
      c.run_query(*run, "report.txt");
      EXPECT_EQ(read_file("report.txt"), expected);
    }
  }
}

// The searches against a count of the records on either side of a bound.
TEST_F(distance_queries, run_searches_split_the_run_at_the_bound) {
  const std::unique_ptr<sorted_run> run = make_run(23);
  const std::vector<result_record> records = records_of(read_file(run->name()));
  std::vector<long double> bounds = distances();
  // Adds both neighbours of every distance, which puts bounds just beside each tie as well as on
  // it.
  for (const long double b : distances()) {
    bounds.push_back(above(b));
    bounds.push_back(below(b));
  }
  // Compares equal to +0, so the searches must give 2 and 0 for it, just as for the zeros in the
  // table.
  bounds.push_back(-0.0L);
  bounds.push_back(-std::numeric_limits<long double>::infinity());
  bounds.push_back(std::numeric_limits<long double>::infinity());
  for (const long double bound : bounds) {
    // Narrowing to double may print a bound and its neighbours alike, so the trace does not always
    // tell them apart.
    SCOPED_TRACE(static_cast<double>(bound));
    std::int64_t not_above = 0;
    std::int64_t below_bound = 0;
    for (const result_record& r : records) {
      // Counting gives the expected index without relying on the order. For a bound of 1.0, ten
      // keys are not above it and seven are below, so the searches must return 10 and 7, and the
      // difference is the three ties.
      not_above += record_key(r) <= bound;
      below_bound += record_key(r) < bound;
    }
    EXPECT_EQ(spectral::runs::first_after(*run, bound), not_above);
    EXPECT_EQ(spectral::runs::first_not_before(*run, bound), below_bound);
  }
}

}  // namespace
