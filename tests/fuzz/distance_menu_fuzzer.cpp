// Arbitrary standard input for the menu of the distance tools, over a small
// sorted run made once: the menu must come back (at choice 7 or at the end
// of the input) whatever it is typed, every query must end, and no file
// error may arise in a working directory that holds all the files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "distance_tool.h"
#include "external_sort.h"
#include "file_io.h"
#include "fuzz_support.h"
#include "distance_record.h"

namespace {

using namespace spectral;
using distance::adjacency_variant;
using distance::slaplacian_variant;
using runs::sorted_run;

// 300 distance records with repeated keys, keys a tolerance apart, zero and
// negative zero, sorted once by the real sorting pass.
const sorted_run& fixture_run() {
  static std::unique_ptr<sorted_run> run;
  if (run) return *run;
  fuzz_support::enterPrivateDirectory();
  const long double keys[] = {0.0L, -0.0L, 1.0L, 1.0L, 2.5L, 2.5L + 1e-11L, 2.5L - 1e-11L, 7.0L, 1e-12L, 1234567890123.0L};
  files::output_file distances("distances.dat");
  unsigned char record[runs::records::result_record_size] = {};
  for (int k = 0; k < 300; ++k) {
    layout::put_int32(record + distance::records::first_graph_offset, k / 25);
    layout::put_int32(record + distance::records::second_graph_offset, k % 25 + 1000);
    const long double key = keys[k % (sizeof keys / sizeof keys[0])] + static_cast<long double>(k / 40);
    layout::put_extended(record + distance::records::distance_offset, key);
    distances.write(record, sizeof record);
  }
  distances.close();
  runs::sort_settings small;
  small.chunk_records = 1000;
  run = runs::externalSort("distances.dat", "Sorting distances, please wait...", small);
  return *run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sorted_run& run = fixture_run();
  // The first byte picks the tool; the rest is what the user types.
  const distance::distance_tool_variant& variant = size > 0 && data[0] % 2 == 1 ? adjacency_variant : slaplacian_variant;
  std::istringstream typed(size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string());
  std::streambuf* const console = std::cin.rdbuf(typed.rdbuf());
  std::cin.clear();
  try {
    distance::run_distance_menu(variant, run);
  } catch (const error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz_support::fail("a file error at the menu");
  }
  std::cin.rdbuf(console);
  std::cin.clear();
  return 0;
}
