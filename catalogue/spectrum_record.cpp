#include "spectrum_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "error.h"
#include "file_io.h"

namespace spectral::catalogue {

void encode_spectrum_record(unsigned char* record, std::int32_t graph_number,
                            const std::vector<long double>& eigenvalues) {
  std::memset(record, 0, records::spectrum_record_size);
  layout::put_int32(record + records::graph_number_offset, graph_number);
  layout::put_int32(record + records::eigenvalue_count_offset, static_cast<std::int32_t>(eigenvalues.size()));
  for (std::size_t j = 0; j < eigenvalues.size(); ++j) {
    layout::put_extended(record + records::eigenvalues_offset + j * layout::slot_size, eigenvalues[j]);
  }
}

std::vector<stored_spectrum> read_spectra(const char* file_name, std::int64_t graph_count, std::size_t record_size,
                                          int min_count) {
  files::input_file array(file_name);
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
      s.graph_number = layout::get_int32(record + records::graph_number_offset);
      s.eigenvalue_count = layout::get_int32(record + records::eigenvalue_count_offset);
      if (s.eigenvalue_count < min_count || s.eigenvalue_count > records::max_eigenvalues) {
        throw error(error_kind::file, file_name,
                    "record " + std::to_string(first + static_cast<std::int64_t>(k)) +
                        " holds an eigenvalue count of " + std::to_string(s.eigenvalue_count));
      }
      for (int p = 0; p < records::max_eigenvalues; ++p) {
        s.eigenvalues[p] =
            p < s.eigenvalue_count
                ? layout::get_extended(record + records::eigenvalues_offset + p * layout::slot_size)
                : 0.0L;
      }
    }
  }
  return spectra;
}

}  // namespace spectral::catalogue
