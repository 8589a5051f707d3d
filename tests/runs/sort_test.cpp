// The external sort and merge with small chunks, fed record by record
// through sorted_run_builder or from a file through externalSort: the result
// lands in the run file the number of chunks names, holds every input
// record byte for byte in the key order, puts the record of the later chunk
// first among equal keys, and leaves no temporary file behind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chunk_sort.h"
#include "external_sort.h"
#include "runs_test_support.h"
#include "sort_key.h"

namespace {

using namespace runs_test;
using spectral::runs::sort_settings;
using spectral::runs::sortable_key_of;
using spectral::runs::sorted_run;

// Keys with many ties, -0 beside +0, infinities, NaNs of both signs and
// denormals: record k of an input gets keys[(k * stride) % size].
const std::vector<long double>& key_pool() {
  static const std::vector<long double> pool = {
      2.5L, -0.0L, 1.0L, 0.0L, std::numeric_limits<long double>::infinity(), 1.0L, -3.0L,
      std::numeric_limits<long double>::denorm_min(), 2.5L, std::copysign(std::numeric_limits<long double>::quiet_NaN(), -1.0L),
      1e-11L, -std::numeric_limits<long double>::infinity(), 7.0L, std::numeric_limits<long double>::quiet_NaN(),
      -0.0L, 1.0L, 1e300L};
  return pool;
}

struct sort_case {
  const char* name;
  std::int64_t records;
  std::int64_t chunk_records;
  int threads;
  int stride;            // picks the keys from key_pool()
  int wide_from;         // records from this index on are wide (bytes 8-15, 26-31 set); -1 for none
  bool through_file;     // externalSort over a file instead of the builder
  const char* result;    // the run file the chunk count names
};

void PrintTo(const sort_case& c, std::ostream* out) { *out << c.name; }

std::vector<result_record> make_input(const sort_case& c) {
  std::vector<result_record> input;
  const std::vector<long double>& pool = key_pool();
  for (std::int64_t k = 0; k < c.records; ++k) {
    const long double key = pool[static_cast<std::size_t>(k * c.stride) % pool.size()];
    input.push_back(make_record(static_cast<std::int32_t>(k), key, c.wide_from >= 0 && k >= c.wide_from));
  }
  return input;
}

// Feeds the builder in pieces of at most three records, never filling all
// the free space at once, as the counting pass fills it in blocks.
std::unique_ptr<sorted_run> sort_with_builder(const std::vector<result_record>& input, const sort_settings& settings) {
  spectral::runs::sorted_run_builder builder(settings);
  for (std::size_t first = 0; first < input.size();) {
    const std::int64_t piece = std::min<std::int64_t>({builder.free_records(), 3,
                                                      static_cast<std::int64_t>(input.size() - first)});
    std::copy(input.begin() + static_cast<std::ptrdiff_t>(first),
              input.begin() + static_cast<std::ptrdiff_t>(first) + piece, builder.free_space());
    builder.add(piece);
    first += static_cast<std::size_t>(piece);
  }
  return builder.finish("Sorting, please wait...");
}

class sort_and_merge : public private_directory, public ::testing::WithParamInterface<sort_case> {};

TEST_P(sort_and_merge, restores_every_record_in_key_order_later_chunk_first) {
  const sort_case& c = GetParam();
  sort_settings settings;
  settings.chunk_records = c.chunk_records;
  settings.threads = c.threads;
  const std::vector<result_record> input = make_input(c);

  std::unique_ptr<sorted_run> run;
  if (c.through_file) {
    write_file("input.dat", input);
    run = spectral::runs::externalSort("input.dat", "Sorting, please wait...", settings);
  } else {
    run = sort_with_builder(input, settings);
  }
  ASSERT_EQ(run->name(), c.result);
  EXPECT_EQ(run->record_count(), c.records);
  const std::string other = std::string(c.result) == "sort1.dat" ? "sort2.dat" : "sort1.dat";
  EXPECT_EQ(read_file(other), "");
  std::vector<std::string> expected_files = {"sort1.dat", "sort2.dat"};
  if (c.through_file) expected_files.insert(expected_files.begin(), "input.dat");
  EXPECT_EQ(file_names(), expected_files) << "a temporary chunk file was left behind";
  if (c.through_file) {
    EXPECT_EQ(read_file("input.dat").size(), input.size() * sizeof(result_record));
  }

  const std::vector<result_record> output = records_of(read_file(c.result));
  ASSERT_EQ(output.size(), input.size());
  // A permutation of the input, all 32 bytes of every record.
  std::vector<std::string> in_bytes, out_bytes;
  for (const result_record& r : input) in_bytes.push_back(bytes_of(r));
  for (const result_record& r : output) out_bytes.push_back(bytes_of(r));
  std::sort(in_bytes.begin(), in_bytes.end());
  std::sort(out_bytes.begin(), out_bytes.end());
  EXPECT_EQ(out_bytes, in_bytes);
  // The key order, and of equal keys the later chunk first (the order of
  // equal keys within one chunk is free).
  for (std::size_t k = 1; k < output.size(); ++k) {
    const auto before = sortable_key_of(output[k - 1]);
    const auto after = sortable_key_of(output[k]);
    ASSERT_FALSE(after < before) << "records " << k - 1 << " and " << k << " out of order";
    if (before == after) {
      EXPECT_GE(id_of(output[k - 1]) / c.chunk_records, id_of(output[k]) / c.chunk_records)
          << "equal keys at " << k - 1 << " and " << k << ": the earlier chunk came first";
    }
  }
}

// 17 keys in the pool; stride 1 repeats them in order, stride 5 scatters
// them.  One chunk, an exactly full chunk and an odd count of chunks end in
// "sort2.dat", an even count in "sort1.dat".
const sort_case sort_cases[] = {
    {"empty", 0, 4, 1, 1, -1, false, "sort2.dat"},
    {"one_record", 1, 4, 1, 1, -1, false, "sort2.dat"},
    {"one_chunk", 7, 10, 1, 5, -1, false, "sort2.dat"},
    {"one_full_chunk", 10, 10, 2, 1, -1, false, "sort2.dat"},
    {"two_chunks", 11, 10, 1, 1, -1, false, "sort1.dat"},
    {"two_full_chunks", 20, 10, 2, 5, -1, false, "sort1.dat"},
    {"three_chunks", 25, 10, 2, 5, -1, false, "sort2.dat"},
    {"seven_chunks_many_ties", 27, 4, 1, 1, -1, false, "sort2.dat"},
    {"eight_chunks_wide_records", 40, 5, 2, 5, 0, false, "sort1.dat"},
    {"wide_and_compact_chunks", 32, 4, 1, 5, 17, false, "sort1.dat"},
    {"one_wide_chunk", 9, 10, 1, 1, 4, false, "sort2.dat"},
    {"file_one_chunk", 6, 8, 1, 5, -1, true, "sort2.dat"},
    {"file_two_chunks", 12, 8, 2, 1, 3, true, "sort1.dat"},
    {"file_five_chunks", 33, 7, 2, 5, 20, true, "sort2.dat"},
    {"file_empty", 0, 8, 1, 1, -1, true, "sort2.dat"},
};

INSTANTIATE_TEST_SUITE_P(runs, sort_and_merge, ::testing::ValuesIn(sort_cases),
                         [](const ::testing::TestParamInfo<sort_case>& info) { return std::string(info.param.name); });

// The two-thread chunk sort only starts at 2^20 records; below that both
// thread counts take the one-thread path.  A chunk that large, sorted in
// memory on one and on two threads, must hold the same records with the
// keys in the order a plain comparison sort gives them.
TEST(chunk_sort, one_and_two_threads_sort_a_large_chunk) {
  const std::int64_t count = (std::int64_t{1} << 20) + 37;
  std::vector<result_record> input(static_cast<std::size_t>(count));
  const std::vector<long double>& pool = key_pool();
  std::uint64_t state = 12345;
  for (std::int64_t k = 0; k < count; ++k) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Mostly distinct keys, with the pool's ties and specials mixed in.
    const long double key = (state >> 60) == 0 ? pool[(state >> 32) % pool.size()]
                                               : static_cast<long double>(state >> 20) / 1024.0L - 4e9L;
    input[static_cast<std::size_t>(k)] = make_record(static_cast<std::int32_t>(k), key);
  }
  std::vector<spectral::runs::sortable_key> keys;
  for (const result_record& r : input) keys.push_back(sortable_key_of(r));
  std::sort(keys.begin(), keys.end());
  for (const int threads : {1, 2}) {
    std::vector<result_record> sorted = input;
    spectral::runs::sort_chunk(sorted.data(), count, threads);
    // Every id once, its record unchanged, the keys in order.
    std::vector<bool> seen(input.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      ASSERT_TRUE(sortable_key_of(sorted[k]) == keys[k]) << threads << " threads, at " << k;
      const std::size_t id = static_cast<std::size_t>(id_of(sorted[k]));
      ASSERT_LT(id, input.size());
      ASSERT_FALSE(seen[id]) << threads << " threads: record " << id << " twice";
      seen[id] = true;
      ASSERT_EQ(std::memcmp(sorted[k].bytes, input[id].bytes, sizeof sorted[k].bytes), 0)
          << threads << " threads, at " << k;
    }
  }
}

}  // namespace
