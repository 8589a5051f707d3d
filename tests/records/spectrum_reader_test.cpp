// Reading "array.dat" back, as the counting and energy passes do: records
// in order across block boundaries, each record's own bytes for what a tool
// keeps beyond the spectrum, and the first damaged record in file order
// named, whether its count is out of range or the file ends inside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "energy_records.h"
#include "error.h"
#include "spectrum_record.h"

namespace {

namespace cat = spectral::catalogue;
namespace energy = spectral::energy::records;
using spectral::catalogue::spectrum_reader;
using spectral::catalogue::stored_spectrum;

constexpr std::size_t record_size = energy::energy_spectrum_record_size;

// An energy tool record: graph 100 + k with k % 5 + 1 eigenvalues k + j / 8,
// and 2m = 2 k in the slot after the spectrum.
std::vector<unsigned char> energy_record(int k, int count) {
  std::vector<long double> eigenvalues;
  for (int j = 0; j < count && j < cat::records::max_eigenvalues; ++j) eigenvalues.push_back(k + j / 8.0L);
  std::vector<unsigned char> record(record_size);
  cat::encode_spectrum_record(record.data(), 100 + k, eigenvalues);
  spectral::layout::put_int32(record.data() + cat::records::eigenvalue_count_offset, count);
  spectral::layout::put_extended(record.data() + energy::two_times_edges_offset, 2.0L * k);
  return record;
}

struct reader_case {
  const char* name;
  int records;           // in the file
  int graph_count;       // asked for
  int bad_record;        // its count is bad_count; -1 for none
  int bad_count;
  std::size_t cut_bytes;  // taken off the end of the file
  int min_count;
  int readable;          // records read before the error, or all asked for
  const char* message;   // the error's, or "" for none
};

const reader_case reader_cases[] = {
    {"all_records", 9, 9, -1, 0, 0, 1, 9, ""},
    {"fewer_than_in_the_file", 9, 4, -1, 0, 0, 1, 4, ""},
    {"none", 0, 0, -1, 0, 0, 1, 0, ""},
    {"across_blocks", 4096 * 2 + 3, 4096 * 2 + 3, -1, 0, 0, 1, 4096 * 2 + 3, ""},
    {"count_zero_allowed", 5, 5, 2, 0, 0, 0, 5, ""},
    {"count_zero_refused", 5, 5, 2, 0, 0, 1, 2, "record 2 holds an eigenvalue count of 0"},
    {"count_above_32", 5, 5, 3, 33, 0, 0, 3, "record 3 holds an eigenvalue count of 33"},
    {"negative_count", 5, 5, 0, -1, 0, 0, 0, "record 0 holds an eigenvalue count of -1"},
    {"cut_inside_a_record", 6, 6, -1, 0, 100, 1, 5, "the file is shorter than expected"},
    {"asked_beyond_the_file", 6, 8, -1, 0, 0, 1, 6, "the file is shorter than expected"},
    {"cut_in_a_later_block", 4096 + 10, 4096 + 10, -1, 0, record_size * 3, 1, 4096 + 7,
     "the file is shorter than expected"},
    {"bad_count_before_the_cut", 6, 6, 4, 40, 1, 1, 4, "record 4 holds an eigenvalue count of 40"},
};

void PrintTo(const reader_case& c, std::ostream* out) { *out << c.name; }

class spectrum_reading : public ::testing::TestWithParam<reader_case> {};

TEST_P(spectrum_reading, reads_in_order_and_names_the_first_damaged_record) {
  const reader_case& c = GetParam();
  std::string pattern = (std::filesystem::temp_directory_path() / "spectrum_reader_XXXXXX").string();
  ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
  const std::string name = std::string(pattern) + "/array.dat";
  {
    std::string bytes;
    for (int k = 0; k < c.records; ++k) {
      const std::vector<unsigned char> record = energy_record(k, k == c.bad_record ? c.bad_count : k % 5 + 1);
      bytes.append(record.begin(), record.end());
    }
    bytes.resize(bytes.size() - c.cut_bytes);
    std::ofstream(name, std::ios::binary) << bytes;
  }
  spectrum_reader reader(name.c_str(), c.graph_count, record_size, c.min_count);
  int read = 0;
  std::string message;
  try {
    stored_spectrum s;
    while (const unsigned char* record = reader.next(s)) {
      ASSERT_EQ(s.graph_number, 100 + read);
      const int count = read == c.bad_record ? c.bad_count : read % 5 + 1;
      ASSERT_EQ(s.eigenvalue_count, count);
      for (int j = 0; j < cat::records::max_eigenvalues; ++j) {
        ASSERT_EQ(s.eigenvalues[j], j < count ? read + j / 8.0L : 0.0L) << "record " << read << ", slot " << j;
      }
      ASSERT_EQ(spectral::layout::get_extended(record + energy::two_times_edges_offset), 2.0L * read);
      ++read;
    }
  } catch (const spectral::error& e) {
    message = e.what();
    EXPECT_EQ(e.kind(), spectral::error_kind::file);
  }
  EXPECT_EQ(read, c.readable);
  if (*c.message == '\0') {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }
  std::filesystem::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(records, spectrum_reading, ::testing::ValuesIn(reader_cases),
                         [](const ::testing::TestParamInfo<reader_case>& info) { return std::string(info.param.name); });

}  // namespace
