/*
 * Turns the spectra of array.dat into energy.dat, one 32-byte record per graph, with the energy as
 * the sort key. array.dat must be complete and closed before count_energies runs, and energy.dat
 * is closed before it returns, ready for the sort.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "energy_records.h"
#include "energy_tool.h"
#include "file_io.h"
#include "matrix.h"

namespace spectral::energy {

void count_energies(std::int64_t graph_count, const runs::sort_settings& sort) {
  std::fputs("Counting L-energies, please wait...\n", stdout);
  std::fflush(stdout);

  const std::size_t record_size = records::energy_spectrum_record_size;
  // A negative count becomes 0; cast directly, it would turn into a huge space demand.
  const std::uint64_t count = graph_count > 0 ? static_cast<std::uint64_t>(graph_count) : 0;
  // Checked before energy.dat is opened for writing; 1000 graphs need 32,000 bytes there, plus the
  // sort's share.
  files::check_free_space(count * runs::records::result_record_size + runs::sort_workspace_bytes(count, sort),
                 {"energy.dat", "sort1.dat", "sort2.dat"},
                 "the energies of " + std::to_string(graph_count) + " graphs and their sort");

  // The spectra are streamed: a catalogue of any size holds one block here.
  catalogue::spectrum_reader spectra("array.dat", graph_count, record_size, 1);
  files::output_file energies("energy.dat");
  // Zeroed once: the loop rewrites only the graph number and the energy, so bytes 4 to 15 stay
  // zero.
  unsigned char out[runs::records::result_record_size] = {};
  catalogue::stored_spectrum spectrum;
  while (const unsigned char* record = spectra.next(spectrum)) {
    const long double two_times_edges = layout::get_extended(record + records::two_times_edges_offset);
    layout::put_int32(out + records::graph_number_offset, spectrum.graph_number);
    layout::put_extended(out + records::energy_offset,
                         matrix::energy_about_mean(spectrum.eigenvalues, spectrum.eigenvalue_count, two_times_edges));
    energies.write(out, sizeof out);
  }
  energies.close();
}

}  // namespace spectral::energy
