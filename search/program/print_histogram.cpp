/*
 * Turns one set of distance bins into a summary with a row per bin, or into "key: value" lines
 * followed by a text line per bin. The file name and the last bin are settled before the two forms
 * part, so both cover the same bins. An input path without a slash is kept whole, as npos + 1
 * wraps to 0.
 */
#include <cstddef>

#include "program/printers.h"
#include "program/print_text.h"

namespace spectral::search {

void histogram_printer::write(const histogram_bins& bins, const std::string& input) {
  const std::uint64_t pairs = bins.pairs();
  // file as well, for the first line of plot_distribution's title.
  const std::string file = input == "-" ? "standard input" : input.substr(input.find_last_of('/') + 1);
  // Bin 0 always, then up to the last non-empty bin.
  std::size_t last_bin = bins.counts.empty() ? 0 : bins.counts.size() - 1;
  while (last_bin > 0 && bins.counts[last_bin] == 0) --last_bin;
  // The bound matters when there are no counts: last_bin is then 0 and bin 0 is still written,
  // with count 0. Counts {4, 0, 2, 0} end at bin 2, and the empty bin 1 is written too.
  const auto count_of = [&](std::size_t k) { return k < bins.counts.size() ? bins.counts[k] : 0; };
  if (data_ != nullptr) {
    data_->summary({{"file", field::text(file)},
                    {"kind", field::text("pairs")},
                    {"matrix", field::text(matrix_letter(matrix_))},
                    {"records", field::integer(pairs)},
                    {"width", field::number(bins.width)},
                    {"decided on the exact distance", field::integer(bins.exact_decisions)}});
    for (std::size_t k = 0; k <= last_bin; ++k) {
      data_->row(bin_rows, {field::number(bins.edge(static_cast<std::int64_t>(k))),
                          field::number(bins.edge(static_cast<std::int64_t>(k) + 1)), field::integer(count_of(k))});
    }
    return;
  }
  // records_text as distribution_bins writes it, for plot_distribution's title.
  std::string grouped = std::to_string(pairs);
  // Working from the right keeps the positions still to come unshifted: 1234567 gets a comma at 4,
  // then at 1, giving 1,234,567. The index is signed since it can step below 0.
  for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(static_cast<std::size_t>(at), ",");
  // matrix: the letter of --matrix, for plot_distribution's title.
  std::string text = "file: " + file + "\nkind: pairs\nmatrix: " + matrix_letter(matrix_) +
                     "\nrecords: " + std::to_string(pairs) + "\nrecords_text: " + grouped + "\nwidth: ";
  append_distance(bins.width, text);
  text += "\ndecided on the exact distance: " + std::to_string(bins.exact_decisions) + "\n";
  out_.write(text);
  for (std::size_t k = 0; k <= last_bin; ++k) {
    text.clear();
    append_distance(bins.edge(static_cast<std::int64_t>(k)), text);
    text += ' ';
    append_distance(bins.edge(static_cast<std::int64_t>(k) + 1), text);
    text += ' ' + std::to_string(count_of(k)) + '\n';
    out_.write(text);
  }
}

}  // namespace spectral::search
