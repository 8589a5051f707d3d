// Helpers of the runs tests: a private working directory (the sort writes
// fixed file names), result records made from a key and a payload, and
// whole files read back.
#ifndef TESTS_RUNS_RUNS_TEST_SUPPORT_H
#define TESTS_RUNS_RUNS_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "result_record.h"

namespace runs_test {

using spectral::runs::result_record;

// Moves the test into a fresh directory under $TMPDIR (the build folder, as
// ctest starts it) and back out, removing it, at the end.
class private_directory : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/runs_test_XXXXXX";
    ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  // The names of the files in the directory, sorted.
  static std::vector<std::string> file_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

// A record with the key at bytes 16-25; `id` in bytes 0-3 and, with
// `wide`, bytes 8-15 and 26-31 set as well, which the counting pass leaves
// zero (so such a chunk cannot be set aside compactly).
inline result_record make_record(std::int32_t id, long double key, bool wide = false) {
  result_record record{};
  spectral::layout::put_int32(record.bytes, id);
  spectral::layout::put_int32(record.bytes + 4, id ^ 0x5a5a5a5a);
  spectral::layout::put_extended(record.bytes + spectral::runs::records::key_offset, key);
  if (wide) {
    for (int b = 8; b < 16; ++b) record.bytes[b] = static_cast<unsigned char>(id * 7 + b);
    for (int b = 26; b < 32; ++b) record.bytes[b] = static_cast<unsigned char>(id * 13 + b);
  }
  return record;
}

inline std::int32_t id_of(const result_record& record) { return spectral::layout::get_int32(record.bytes); }

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& name, const std::vector<result_record>& records) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()),
            static_cast<std::streamsize>(records.size() * sizeof(result_record)));
}

inline std::vector<result_record> records_of(const std::string& bytes) {
  std::vector<result_record> records(bytes.size() / sizeof(result_record));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(result_record));
  return records;
}

inline std::string bytes_of(const result_record& record) {
  return std::string(reinterpret_cast<const char*>(record.bytes), sizeof record.bytes);
}

}  // namespace runs_test

#endif
