#include "counting_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>

#include "external_sort.h"
#include "file_io.h"
#include "progress.h"
#include "records.h"

std::vector<stored_spectrum> readSpectra(const char* file_name, std::int64_t graph_count, std::size_t record_size) {
  input_file array(file_name);
  std::vector<stored_spectrum> spectra(static_cast<std::size_t>(graph_count));
  constexpr std::size_t records_per_block = 4096;
  std::vector<unsigned char> block(records_per_block * record_size);
  for (std::int64_t first = 0; first < graph_count; first += records_per_block) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::int64_t>(records_per_block, graph_count - first));
    array.read_exactly(static_cast<std::uint64_t>(first) * record_size, block.data(), count * record_size);
    for (std::size_t k = 0; k < count; ++k) {
      const unsigned char* record = block.data() + k * record_size;
      stored_spectrum& s = spectra[static_cast<std::size_t>(first) + k];
      s.graph_number = records::getInt32(record + records::graph_number_offset);
      s.eigenvalue_count = records::getInt32(record + records::eigenvalue_count_offset);
      if (s.eigenvalue_count < 0 || s.eigenvalue_count > records::max_eigenvalues) {
        throw file_error(file_name, "record " + std::to_string(first + static_cast<std::int64_t>(k)) +
                                        " holds an eigenvalue count of " + std::to_string(s.eigenvalue_count));
      }
      for (int p = 0; p < records::max_eigenvalues; ++p) {
        s.eigenvalues[p] = p < s.eigenvalue_count
                               ? records::getExtended(record + records::eigenvalues_offset + p * records::slot_size)
                               : 0.0L;
      }
    }
  }
  return spectra;
}

long double spectralDistance(const stored_spectrum& first, const stored_spectrum& second) {
  const int count = first.eigenvalue_count > second.eigenvalue_count ? first.eigenvalue_count
                                                                     : second.eigenvalue_count;
  long double sum = 0.0L;
  for (int p = 0; p < count; ++p) sum = sum + std::fabs(first.eigenvalues[p] - second.eigenvalues[p]);
  return sum;
}

std::uint64_t bytesNeededForDistances(std::int64_t graph_count) {
  const std::uint64_t n = graph_count > 0 ? static_cast<std::uint64_t>(graph_count) : 0;
  const std::uint64_t pairs = n < 2 ? 0 : n * (n - 1) / 2;
  return pairs * records::result_record_size + sortWorkspaceBytes(pairs);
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

void countDistances(const char* tool_name, std::int64_t graph_count, sorted_run_builder& sort) {
  std::fputs("Counting distances, please wait...\n", stdout);
  std::fflush(stdout);

  checkFreeSpace(bytesNeededForDistances(graph_count), {"distances.dat", "sort1.dat", "sort2.dat"},
                 "the distances of " + std::to_string(graph_count) + " graphs and their sort");
  const std::vector<stored_spectrum> spectra = readSpectra("array.dat", graph_count, records::spectrum_record_size);
  say_if_orders_mix(tool_name, spectra);

  // Records are made in blocks straight into the sort's buffer, and each
  // block is written to the distance file from there.
  output_file distances("distances.dat", 1 << 23, true, true);
  const std::int64_t n = static_cast<std::int64_t>(spectra.size());
  const std::uint64_t pairs = n < 2 ? 0 : static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n - 1) / 2;
  progress_meter progress("Counting distances", pairs);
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
      std::memset(record, 0, records::result_record_size);
      records::putInt32(record + records::first_graph_offset, first.graph_number);
      records::putInt32(record + records::second_graph_offset, second.graph_number);
      records::putExtended(record + records::key_offset, spectralDistance(first, second));
      ++made;
      if (++m == n) {
        ++k;
        m = k + 1;
      }
    }
    distances.write(block, static_cast<std::size_t>(made) * records::result_record_size);
    sort.add(made);
    done += static_cast<std::uint64_t>(made);
    progress.update(done);
  }
  distances.close();
  progress.finish();
}
