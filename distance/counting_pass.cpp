#include "counting_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>

#include "external_sort.h"
#include "file_io.h"
#include "progress.h"
#include "distance_record.h"
#include "spectrum_record.h"

namespace spectral::distance {

using runs::result_record;

long double spectral_distance(const stored_spectrum& first, const stored_spectrum& second) {
  const int count = first.eigenvalue_count > second.eigenvalue_count ? first.eigenvalue_count
                                                                     : second.eigenvalue_count;
  long double sum = 0.0L;
  for (int p = 0; p < count; ++p) sum = sum + std::fabs(first.eigenvalues[p] - second.eigenvalues[p]);
  return sum;
}

std::uint64_t bytes_needed_for_distances(std::int64_t graph_count, const runs::sort_settings& sort) {
  const std::uint64_t n = graph_count > 0 ? static_cast<std::uint64_t>(graph_count) : 0;
  const std::uint64_t pairs = n < 2 ? 0 : n * (n - 1) / 2;
  return pairs * runs::records::result_record_size + runs::sort_workspace_bytes(pairs, sort);
}

namespace {

void say_if_orders_mix(const char* tool_name, const std::vector<stored_spectrum>& spectra) {
  for (const stored_spectrum& s : spectra) {
    if (s.eigenvalue_count != spectra.front().eigenvalue_count) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "%s: the catalogue mixes graphs of different orders; in their distances a missing eigenvalue "
                   "counts as 0\n",
                   tool_name);
      return;
    }
  }
}

}  // namespace

void count_distances(const char* tool_name, std::int64_t graph_count, const runs::sort_settings& settings,
                     runs::sorted_run_builder& sort) {
  std::fputs("Counting distances, please wait...\n", stdout);
  std::fflush(stdout);

  files::check_free_space(bytes_needed_for_distances(graph_count, settings), {"distances.dat", "sort1.dat", "sort2.dat"},
                 "the distances of " + std::to_string(graph_count) + " graphs and their sort");
  const std::vector<stored_spectrum> spectra = catalogue::read_spectra(
      "array.dat", graph_count, catalogue::records::spectrum_record_size);
  say_if_orders_mix(tool_name, spectra);

  // Records are made in blocks straight into the sort's buffer, and each
  // block is written to the distance file from there.
  files::output_file distances("distances.dat", 1 << 23, true, true);
  const std::int64_t n = static_cast<std::int64_t>(spectra.size());
  const std::uint64_t pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n - 1) / 2;
  console::progress_meter progress("Counting distances", pairs);
  constexpr std::int64_t block_records = 1 << 16;
  std::uint64_t done = 0;
  std::int64_t k = 0;
  std::int64_t m = 1;
  while (k + 1 < n) {
    const std::int64_t room = std::min(sort.free_records(), block_records);
    result_record* block = sort.free_space();
    std::int64_t made = 0;
    while (made < room && k + 1 < n) {
      const stored_spectrum& first = spectra[static_cast<std::size_t>(k)];
      const stored_spectrum& second = spectra[static_cast<std::size_t>(m)];
      unsigned char* record = block[made].bytes;
      std::memset(record, 0, runs::records::result_record_size);
      layout::put_int32(record + records::first_graph_offset, first.graph_number);
      layout::put_int32(record + records::second_graph_offset, second.graph_number);
      layout::put_extended(record + records::distance_offset, spectral_distance(first, second));
      ++made;
      if (++m == n) {
        ++k;
        m = k + 1;
      }
    }
    distances.write(block, static_cast<std::size_t>(made) * runs::records::result_record_size);
    sort.add(made);
    done += static_cast<std::uint64_t>(made);
    progress.update(done);
  }
  distances.close();
  progress.finish();
}

}  // namespace spectral::distance
