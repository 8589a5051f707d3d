// The checkpoint of a table of matrices made by --geng
// (commands/cospectral_generated_table.h): each finished edge class is a
// part file of checkpoint.h (part k of M for the class of k edges, M the
// number of classes; part 0 of 1 for all graphs at once), whose records are
// the class's tally, and the directory's description is the run's, so
// that a run stopped and started with the same command decides only the
// classes it had not finished, and answers as a run never stopped.
//
// The tally, little-endian, every number 8 bytes (byte_layout.h):
//   rows              at tally_rows_field          R, the matrices of the list
//   everywhere        at tally_everywhere_field    graphs with a mate for all
//   columns           at tally_columns_field       C, the key columns
//   record bytes      from tally_header_bytes      C numbers, a column each
//   then R rows, in the list's order, each:
//     graphs          at row_graphs_field
//     with a mate     at row_with_mate_field
//     distinct        at row_distinct_field
//     classes         at row_classes_field
//     largest class   at row_largest_field
//     sizes           at row_sizes_field           S
//     then S pairs    from row_fixed_bytes         (size, classes of that size), sizes ascending
#ifndef SPECTRAL_SEARCH_PARTS_CLASS_CHECKPOINT_H
#define SPECTRAL_SEARCH_PARTS_CLASS_CHECKPOINT_H

#include <cstddef>
#include <string>

#include "byte_layout.h"
#include "commands/cospectral_generated_table.h"
#include "parts/run_request.h"

namespace spectral::search {

namespace class_tally_layout {
constexpr std::size_t number_bytes = 8;
constexpr std::size_t tally_rows_field = 0;
constexpr std::size_t tally_everywhere_field = tally_rows_field + number_bytes;
constexpr std::size_t tally_columns_field = tally_everywhere_field + number_bytes;
constexpr std::size_t tally_header_bytes = tally_columns_field + number_bytes;
constexpr std::size_t row_graphs_field = 0;
constexpr std::size_t row_with_mate_field = row_graphs_field + number_bytes;
constexpr std::size_t row_distinct_field = row_with_mate_field + number_bytes;
constexpr std::size_t row_classes_field = row_distinct_field + number_bytes;
constexpr std::size_t row_largest_field = row_classes_field + number_bytes;
constexpr std::size_t row_sizes_field = row_largest_field + number_bytes;
constexpr std::size_t row_fixed_bytes = row_sizes_field + number_bytes;
constexpr std::size_t size_entry_bytes = 2 * number_bytes;
static_assert(tally_header_bytes == 24 && row_fixed_bytes == 48, "the tally's layout, as checkpoints hold it");
}  // namespace class_tally_layout

// A tally as bytes, and back (its rows' matrices from `matrices`); throws
// spectral::error (failure) for bytes that are not a tally of that many
// rows.
layout::bytes tally_bytes(const class_tally& tally);
class_tally tally_from_bytes(const layout::bytes& bytes, const std::vector<matrix_kind>& matrices);

class class_checkpoint : public class_log {
 public:
  // Claims dir for the run (checkpoint::claim): throws where it holds
  // another run.
  class_checkpoint(std::string dir, const run_request& chosen);
  std::optional<class_tally> recorded(int edges) override;
  void record(int edges, const class_tally& tally) override;

 private:
  std::string dir_;
  std::string description_;
  std::vector<matrix_kind> matrices_;
  int classes_;
};

}  // namespace spectral::search

#endif
