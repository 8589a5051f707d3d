// Arbitrary bytes as a catalogue, through the whole catalogue pass: once as
// the signless-Laplacian distance tool reads it and once as the energy tool
// does.  Beyond the sanitizers' findings it checks what the later passes
// rely on: "array.dat" holds exactly the records the pass counted, each with
// 1 to 32 finite eigenvalues in ascending order and a graph number that is
// not negative, and no file error arises on a readable catalogue.
#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue_pass.h"
#include "energy_sink.h"
#include "file_io.h"
#include "fuzz_support.h"
#include "spectrum_sink.h"

namespace {

using namespace spectral;
using fuzz_support::require;
namespace spectrum_layout = catalogue::records;
namespace energy_layout = energy::records;

void write_catalogue(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen("graphs.txt", "wb");
  require(file != nullptr, "cannot create graphs.txt");
  require(std::fwrite(data, 1, size, file) == size, "cannot write graphs.txt");
  require(std::fclose(file) == 0, "cannot close graphs.txt");
}

std::string read_file(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void check_records(const std::string& array, std::int64_t count, std::size_t record_size) {
  require(array.size() == static_cast<std::size_t>(count) * record_size,
          "array.dat does not hold exactly the records counted");
  for (std::int64_t k = 0; k < count; ++k) {
    const unsigned char* record = reinterpret_cast<const unsigned char*>(array.data()) + k * record_size;
    require(layout::get_int32(record + spectrum_layout::graph_number_offset) >= 0,
            "a stored graph number is negative");
    const int n = layout::get_int32(record + spectrum_layout::eigenvalue_count_offset);
    require(n >= 1 && n <= spectrum_layout::max_eigenvalues, "a stored eigenvalue count is outside 1..32");
    long double previous = -INFINITY;
    for (int j = 0; j < n; ++j) {
      const long double e =
          layout::get_extended(record + spectrum_layout::eigenvalues_offset + j * layout::slot_size);
      require(std::isfinite(e), "a stored eigenvalue is not finite");
      require(e >= previous, "stored eigenvalues are not ascending");
      previous = e;
    }
    if (record_size == energy_layout::energy_spectrum_record_size) {
      require(std::isfinite(layout::get_extended(record + energy_layout::two_times_edges_offset)),
              "a stored 2m is not finite");
    }
  }
}

// The pass as the tool named in the settings runs it, with that tool's sink.
void run_pass(const catalogue::catalogue_pass_settings& settings, bool energy_tool) {
  const std::size_t record_size =
      energy_tool ? energy_layout::energy_spectrum_record_size : spectrum_layout::spectrum_record_size;
  std::int64_t count = 0;
  try {
    files::catalogue_input catalogue("graphs.txt");
    files::text_output report("spectra.txt");
    report.stream().precision(12);
    files::output_file array("array.dat");
    if (energy_tool) {
      energy::energy_sink sink(report, array);
      count = catalogue::run_catalogue_pass(settings, catalogue, sink);
    } else {
      distance::spectrum_sink sink(report, array);
      count = catalogue::run_catalogue_pass(settings, catalogue, sink);
    }
    array.close();
    report.close();
  } catch (const error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz_support::fail("a file error on a readable catalogue");
  }
  require(count >= 0, "a negative graph count");
  check_records(read_file("array.dat"), count, record_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::enterPrivateDirectory();
  write_catalogue(data, size);
  using catalogue::graph_matrix_kind;
  run_pass(catalogue::catalogue_pass_settings{"slaplacian_distances", graph_matrix_kind::signless_laplacian, 2}, false);
  run_pass(catalogue::catalogue_pass_settings{"laplacian_energy", graph_matrix_kind::as_read, 2}, true);
  return 0;
}
