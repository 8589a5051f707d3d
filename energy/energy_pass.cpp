#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "energy_records.h"
#include "energy_tool.h"
#include "file_io.h"

namespace spectral::energy {

long double laplacian_energy_of(const long double* eigenvalues, int n, long double two_times_edges) {
  const long double d = two_times_edges / static_cast<long double>(n);
  long double energy = 0.0L;
  for (int j = 0; j < n; ++j) energy = energy + std::fabs(eigenvalues[j] - d);
  return energy;
}

void count_energies(std::int64_t graph_count, const runs::sort_settings& sort) {
  std::fputs("Counting L-energies, please wait...\n", stdout);
  std::fflush(stdout);

  const std::size_t record_size = records::energy_spectrum_record_size;
  const std::uint64_t count = graph_count > 0 ? static_cast<std::uint64_t>(graph_count) : 0;
  files::check_free_space(count * runs::records::result_record_size + runs::sort_workspace_bytes(count, sort),
                 {"energy.dat", "sort1.dat", "sort2.dat"},
                 "the energies of " + std::to_string(graph_count) + " graphs and their sort");

  const files::input_file array("array.dat");
  files::output_file energies("energy.dat");
  std::vector<unsigned char> record(record_size);
  unsigned char out[runs::records::result_record_size] = {};
  long double eigenvalues[catalogue::records::max_eigenvalues];
  for (std::uint64_t k = 0; k < count; ++k) {
    array.read_exactly(k * record_size, record.data(), record_size);
    const int n = layout::get_int32(record.data() + catalogue::records::eigenvalue_count_offset);
    if (n < 1 || n > catalogue::records::max_eigenvalues) {
      throw error(error_kind::file, array.name(), "record " + std::to_string(k) + " holds an eigenvalue count of " +
                                         std::to_string(n));
    }
    for (int j = 0; j < n; ++j) {
      eigenvalues[j] = layout::get_extended(record.data() + catalogue::records::eigenvalues_offset + j * layout::slot_size);
    }
    const long double two_times_edges = layout::get_extended(record.data() + records::two_times_edges_offset);
    std::memcpy(out + records::graph_number_offset, record.data() + catalogue::records::graph_number_offset, 4);
    layout::put_extended(out + records::energy_offset, laplacian_energy_of(eigenvalues, n, two_times_edges));
    energies.write(out, sizeof out);
  }
  energies.close();
}

}  // namespace spectral::energy
