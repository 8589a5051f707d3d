// The key order of result records: one table of values in ascending order,
// checked against runs::compare, sortable_key_of, the in-place sortable form
// and the chunk sort.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "chunk_sort.h"
#include "runs_test_support.h"
#include "sort_key.h"

namespace {

using namespace runs_test;
using spectral::runs::key_bits;
using spectral::runs::sortable_key_of;
using limits = std::numeric_limits<long double>;

struct ordered_key {
  const char* name;
  long double value;
  int rank;  // equal ranks are equal keys (-0 and +0)
};

const long double quiet_nan = limits::quiet_NaN();

// Ascending in the key order: a negative NaN before every number, a positive
// one after +inf, -0 the same key as +0.
const ordered_key ordered_keys[] = {
    {"negative_nan", std::copysign(quiet_nan, -1.0L), 0},
    {"minus_infinity", -limits::infinity(), 1},
    {"lowest", limits::lowest(), 2},
    {"minus_one_and_a_bit", -1.0L - limits::epsilon(), 3},
    {"minus_one", -1.0L, 4},
    {"minus_smallest_normal", -limits::min(), 5},
    {"minus_largest_denormal", -(limits::min() - limits::denorm_min()), 6},
    {"minus_smallest_denormal", -limits::denorm_min(), 7},
    {"minus_zero", -0.0L, 8},
    {"zero", 0.0L, 8},
    {"smallest_denormal", limits::denorm_min(), 9},
    {"two_smallest_denormals", 2 * limits::denorm_min(), 10},
    {"largest_denormal", limits::min() - limits::denorm_min(), 11},
    {"smallest_normal", limits::min(), 12},
    {"tolerance", static_cast<long double>(1e-11), 13},
    {"one", 1.0L, 14},
    {"one_and_a_bit", 1.0L + limits::epsilon(), 15},
    {"max", limits::max(), 16},
    {"infinity", limits::infinity(), 17},
    {"nan", quiet_nan, 18},
};

bool is_nan(const ordered_key& k) { return std::isnan(k.value); }

TEST(key_order, table_is_ascending_for_sortable_key_of_and_compare) {
  for (const ordered_key& left : ordered_keys) {
    for (const ordered_key& right : ordered_keys) {
      SCOPED_TRACE(std::string(left.name) + " vs " + right.name);
      const result_record l = make_record(1, left.value);
      const result_record r = make_record(2, right.value);
      EXPECT_EQ(sortable_key_of(l) < sortable_key_of(r), left.rank < right.rank);
      EXPECT_EQ(sortable_key_of(l) == sortable_key_of(r), left.rank == right.rank);
      // compare() is the numeric order: a NaN is unordered, so 0.
      const int expected = is_nan(left) || is_nan(right) ? 0 : (left.rank > right.rank) - (left.rank < right.rank);
      EXPECT_EQ(spectral::runs::compare(&l, &r), expected);
    }
  }
}

// The sortable form in place, as the chunk sort uses it: it returns every
// byte as it was, and orders like sortable_key_of except that -0 stays just
// below +0.
TEST(key_order, sortable_form_round_trips_and_puts_minus_zero_first) {
  for (const ordered_key& left : ordered_keys) {
    SCOPED_TRACE(left.name);
    result_record record = make_record(3, left.value, true);
    const result_record original = record;
    unsigned char* key = record.bytes + spectral::runs::records::key_offset;
    spectral::runs::to_sortable(key);
    const auto in_place = key_bits(key);
    spectral::runs::from_sortable(key);
    EXPECT_EQ(bytes_of(record), bytes_of(original));
    for (const ordered_key& right : ordered_keys) {
      result_record other = make_record(4, right.value);
      spectral::runs::to_sortable(other.bytes + spectral::runs::records::key_offset);
      const auto other_in_place = key_bits(other.bytes + spectral::runs::records::key_offset);
      const bool minus_zero_below_zero = std::string(left.name) == "minus_zero" && std::string(right.name) == "zero";
      EXPECT_EQ(in_place < other_in_place, left.rank < right.rank || minus_zero_below_zero) << right.name;
    }
  }
}

// The chunk sort puts a shuffled copy of the table (every entry three
// times) back in table order, -0 before +0, each record unchanged.
TEST(key_order, chunk_sort_gives_the_table_order) {
  std::vector<result_record> records;
  for (int copy = 0; copy < 3; ++copy) {
    for (std::size_t k = 0; k < std::size(ordered_keys); ++k) {
      records.push_back(make_record(static_cast<std::int32_t>(k), ordered_keys[k].value, copy == 1));
    }
  }
  std::mt19937 shuffle(7);
  std::shuffle(records.begin(), records.end(), shuffle);
  spectral::runs::sort_chunk(records.data(), static_cast<std::int64_t>(records.size()), 1);
  for (std::size_t k = 0; k < records.size(); ++k) {
    EXPECT_EQ(id_of(records[k]), static_cast<std::int32_t>(k / 3)) << "at " << k;
    const result_record same = make_record(id_of(records[k]), ordered_keys[id_of(records[k])].value, true);
    const result_record narrow = make_record(id_of(records[k]), ordered_keys[id_of(records[k])].value, false);
    EXPECT_TRUE(bytes_of(records[k]) == bytes_of(same) || bytes_of(records[k]) == bytes_of(narrow)) << "at " << k;
  }
}

}  // namespace
