#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "counting_pass.h"
#include "energy_tool.h"
#include "records.h"

long double laplacianEnergy(const long double* eigenvalues, int n, long double two_times_edges) {
  const long double d = two_times_edges / static_cast<long double>(n);
  long double energy = 0.0L;
  for (int j = 0; j < n; ++j) energy = energy + std::fabs(eigenvalues[j] - d);
  return energy;
}

void countEnergies(std::int64_t graph_count) {
  std::fputs("Counting L-energies, please wait...\n", stdout);
  std::fflush(stdout);

  const std::size_t record_size = records::energy_spectrum_record_size;
  const std::uint64_t count = graph_count > 0 ? static_cast<std::uint64_t>(graph_count) : 0;
  checkFreeSpace(count * records::result_record_size + sortWorkspaceBytes(count),
                 {"energy.dat", "sort1.dat", "sort2.dat"},
                 "the energies of " + std::to_string(graph_count) + " graphs and their sort");

  const input_file array("array.dat");
  output_file energies("energy.dat");
  std::vector<unsigned char> record(record_size);
  unsigned char out[records::result_record_size] = {};
  long double eigenvalues[records::max_eigenvalues];
  for (std::uint64_t k = 0; k < count; ++k) {
    array.read_exactly(k * record_size, record.data(), record_size);
    const int n = records::getInt32(record.data() + records::eigenvalue_count_offset);
    if (n < 1 || n > records::max_eigenvalues) {
      throw file_error(array.name(), "record " + std::to_string(k) + " holds an eigenvalue count of " +
                                         std::to_string(n));
    }
    for (int j = 0; j < n; ++j) {
      eigenvalues[j] = records::getExtended(record.data() + records::eigenvalues_offset + j * records::slot_size);
    }
    const long double two_times_edges = records::getExtended(record.data() + records::two_times_edges_offset);
    std::memcpy(out + records::graph_number_offset, record.data() + records::graph_number_offset, 4);
    records::putExtended(out + records::key_offset, laplacianEnergy(eigenvalues, n, two_times_edges));
    energies.write(out, sizeof out);
  }
  energies.close();
}
