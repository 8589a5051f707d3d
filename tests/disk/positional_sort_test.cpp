// The sort that keeps only keys and places (take_payloads_from, add_copies)
// must leave the very bytes that the sort of whole records leaves: the same
// run file, the same order of equal keys within and across chunks, -0 and
// +0 and NaNs where they were.  Each case feeds the same records both ways,
// in separate working directories, over chunk counts from one to many.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "error.h"
#include "external_sort.h"
#include "program_runner.h"

namespace {

using spectral::runs::result_record;
using spectral::runs::sort_settings;
using spectral::runs::sorted_run_builder;

// Runs the body with the working directory set to dir.
template <typename Body>
void inside(const test_support::work_dir& dir, Body body) {
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  try {
    body();
  } catch (...) {
    ASSERT_EQ(::chdir(previous), 0);
    throw;
  }
  ASSERT_EQ(::chdir(previous), 0);
}

// The payload of record i, as both feeds give it.
void put_payload(unsigned char* bytes, std::int64_t index) {
  spectral::layout::put_int32(bytes, static_cast<std::int32_t>(index * 3 + 1));
  spectral::layout::put_int32(bytes + 4, static_cast<std::int32_t>(index ^ 0x5a5a));
}

class index_payloads : public spectral::runs::payload_source {
 public:
  void fill_payloads(result_record* records, std::int64_t count) const override {
    for (std::int64_t i = 0; i < count; ++i) {
      std::int64_t index = 0;
      std::memcpy(&index, records[i].bytes, 8);  // little-endian, as the sort writes it
      for (int b = 8; b < 16; ++b) EXPECT_EQ(records[i].bytes[b], 0);
      put_payload(records[i].bytes, index);
    }
  }
};

class failing_payloads : public spectral::runs::payload_source {
 public:
  void fill_payloads(result_record*, std::int64_t) const override {
    throw spectral::error(spectral::error_kind::file, "sort1.dat", "made to fail");
  }
};

// Keys from a few values, so that equal keys abound, with both zeros, a NaN,
// infinities and negative values among them.
std::vector<result_record> make_records(std::int64_t count, unsigned seed) {
  const long double values[] = {0.0L, -0.0L, 1.5L, 2.0L, 2.0L + 1e-15L, -3.25L, 1e-300L,
                                std::numeric_limits<long double>::infinity(),
                                -std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN(), 7.0L / 3.0L};
  std::mt19937 random(seed);
  std::vector<result_record> records(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    unsigned char* bytes = records[static_cast<std::size_t>(i)].bytes;
    std::memset(bytes, 0, sizeof(result_record));
    put_payload(bytes, i);
    spectral::layout::put_extended(bytes + 16, values[random() % (sizeof values / sizeof values[0])]);
  }
  return records;
}

struct run_files {
  std::string sort1;
  std::string sort2;
};

run_files sort_whole_records(const std::vector<result_record>& records, const sort_settings& settings) {
  test_support::work_dir dir;
  inside(dir, [&] {
    sorted_run_builder builder(settings);
    const std::int64_t total = static_cast<std::int64_t>(records.size());
    for (std::int64_t first = 0; first < total;) {
      const std::int64_t count = std::min(builder.free_records(), total - first);
      std::memcpy(builder.free_space(), records.data() + first, static_cast<std::size_t>(count) * sizeof(result_record));
      builder.add(count);
      first += count;
    }
    builder.finish("Sorting, please wait...");
  });
  return {dir.read("sort1.dat"), dir.read("sort2.dat")};
}

run_files sort_keys_and_places(const std::vector<result_record>& records, const sort_settings& settings,
                               std::int64_t block) {
  test_support::work_dir dir;
  inside(dir, [&] {
    sorted_run_builder builder(settings);
    builder.take_payloads_from(std::make_unique<index_payloads>());
    const std::int64_t total = static_cast<std::int64_t>(records.size());
    for (std::int64_t first = 0; first < total; first += block) {
      builder.add_copies(records.data() + first, std::min(block, total - first));
    }
    builder.finish("Sorting, please wait...");
  });
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"sort1.dat", "sort2.dat"})) << "a temporary file was left";
  return {dir.read("sort1.dat"), dir.read("sort2.dat")};
}

struct feed_case {
  const char* name;
  std::int64_t records;
  std::int64_t chunk_records;
  std::int64_t block;  // records per add_copies call
  int threads;
};

void PrintTo(const feed_case& c, std::ostream* out) { *out << c.name; }

class positional_sort : public ::testing::TestWithParam<feed_case> {};

TEST_P(positional_sort, leaves_the_bytes_of_the_sort_of_whole_records) {
  const feed_case& c = GetParam();
  const std::vector<result_record> records = make_records(c.records, static_cast<unsigned>(c.records));
  const sort_settings settings{c.chunk_records, c.threads};
  const run_files expected = sort_whole_records(records, settings);
  const run_files got = sort_keys_and_places(records, settings, c.block);
  EXPECT_EQ(got.sort1.size(), expected.sort1.size());
  EXPECT_EQ(got.sort2.size(), expected.sort2.size());
  EXPECT_TRUE(got.sort1 == expected.sort1) << "sort1.dat differs";
  EXPECT_TRUE(got.sort2 == expected.sort2) << "sort2.dat differs";
  EXPECT_EQ(expected.sort1.size() + expected.sort2.size(), records.size() * sizeof(result_record));
}

INSTANTIATE_TEST_SUITE_P(
    feeds, positional_sort,
    ::testing::Values(feed_case{"no_records", 0, 100, 10, 2}, feed_case{"one_record", 1, 100, 10, 2},
                      feed_case{"one_chunk_not_full", 70, 100, 9, 2}, feed_case{"one_full_chunk", 100, 100, 100, 2},
                      feed_case{"full_chunk_and_one", 101, 100, 7, 2},
                      feed_case{"exactly_three_chunks", 3000, 1000, 1000, 2},
                      feed_case{"blocks_across_chunk_ends", 20000, 1000, 777, 2},
                      feed_case{"many_chunks_one_thread", 20001, 999, 4096, 1},
                      // Chunks of 2^20 records and more take the two-thread sorts;
                      // an odd number of chunks gives sort2.dat.
                      feed_case{"large_chunks_on_two_threads", 2200000, 1 << 20, 1 << 16, 2},
                      feed_case{"one_large_chunk", 1100000, 1200000, 1 << 16, 2}),
    [](const ::testing::TestParamInfo<feed_case>& info) { return info.param.name; });

// A failure on the merge's writing thread comes back to finish() as the
// error it was, and the builder still removes its set-aside chunks.
TEST(positional_sort_failure, a_failure_while_writing_the_result_is_thrown_by_finish) {
  const std::vector<result_record> records = make_records(5000, 7);
  test_support::work_dir dir;
  inside(dir, [&] {
    try {
      sorted_run_builder builder(sort_settings{1000, 2});
      builder.take_payloads_from(std::make_unique<failing_payloads>());
      builder.add_copies(records.data(), static_cast<std::int64_t>(records.size()));
      builder.finish("Sorting, please wait...");
      ADD_FAILURE() << "finish() returned";
    } catch (const spectral::error& e) {
      EXPECT_NE(std::string(e.what()).find("made to fail"), std::string::npos) << e.what();
    }
  });
  for (const std::string& name : dir.names()) EXPECT_EQ(name.find("sort_chunk_"), std::string::npos) << name;
}

}  // namespace
