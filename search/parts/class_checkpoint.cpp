/*
 * Turns the tally of one edge class into a flat run of 8-byte numbers and back, and keeps those
 * bytes as the records of a checkpoint part. Writer and reader agree only through the order in
 * which they append and read, so a change to one must be matched in the other. The constructor
 * claims the directory; after that, recorded() gives back a class's tally or nullopt, and record()
 * stores one.
 */
#include "parts/class_checkpoint.h"

#include "error.h"
#include "parts/checkpoint.h"

namespace spectral::search {

namespace layout_of = class_tally_layout;

layout::bytes tally_bytes(const class_tally& tally) {
  layout::bytes out;
  layout::append_uint64(out, tally.rows.size());
  layout::append_uint64(out, tally.everywhere);
  layout::append_uint64(out, tally.record_bytes.size());
  for (const std::uint64_t b : tally.record_bytes) layout::append_uint64(out, b);
  for (const matrix_row& row : tally.rows) {
    // The number of sizes comes last of the six, since read_row needs it to know how many pairs
    // follow. A row with two different class sizes takes 48 + 2 * 16 = 80 bytes.
    for (const std::uint64_t v : {row.counts.graphs, row.counts.with_mate, row.counts.distinct, row.counts.classes,
                                  row.largest_class, static_cast<std::uint64_t>(row.counts.classes_of_size.size())}) {
      layout::append_uint64(out, v);
    }
    for (const auto& [size, count] : row.counts.classes_of_size) {
      layout::append_uint64(out, size);
      layout::append_uint64(out, count);
    }
  }
  return out;
}

namespace {

// The numbers of a tally read in order, each checked to lie inside it.
class tally_reader {
 public:
  explicit tally_reader(const layout::bytes& bytes) : bytes_(bytes) {}
  std::uint64_t number() {
    // at_ moves only after this check and so never passes the end, which keeps the unsigned
    // subtraction from wrapping.
    if (bytes_.size() - at_ < layout_of::number_bytes) throw error::failure("a class's tally is cut short");
    at_ += layout_of::number_bytes;
    return layout::get_uint64(bytes_.data() + at_ - layout_of::number_bytes);
  }
  bool ended() const { return at_ == bytes_.size(); }

 private:
  const layout::bytes& bytes_;
  std::size_t at_ = 0;
};

matrix_row read_row(tally_reader& in, matrix_kind kind) {
  matrix_row row{kind, {}, 0};
  row.counts.graphs = in.number();
  row.counts.with_mate = in.number();
  row.counts.distinct = in.number();
  row.counts.classes = in.number();
  row.largest_class = in.number();
  const std::uint64_t sizes = in.number();
  // The count comes straight from the bytes; one too large ends in number() throwing once they run
  // out.
  for (std::uint64_t k = 0; k < sizes; ++k) {
    // Read in a statement of its own: in a single assignment the right side, the count, would be
    // read first.
    const std::uint64_t size = in.number();
    row.counts.classes_of_size[size] = in.number();
  }
  return row;
}

}  // namespace

class_tally tally_from_bytes(const layout::bytes& bytes, const std::vector<matrix_kind>& matrices) {
  tally_reader in(bytes);
  class_tally tally;
  if (in.number() != matrices.size()) throw error::failure("a class's tally of another list of matrices");
  tally.everywhere = in.number();
  const std::uint64_t columns = in.number();
  if (columns > matrices.size() + 1) throw error::failure("a class's tally of another list of matrices");
  for (std::uint64_t c = 0; c < columns; ++c) tally.record_bytes.push_back(in.number());
  // The bytes do not name the matrices. Each row takes its kind from its place in the list, so the
  // list must be in the order the tally was written with.
  for (const matrix_kind kind : matrices) tally.rows.push_back(read_row(in, kind));
  if (!in.ended()) throw error::failure("a class's tally with bytes past its end");
  return tally;
}

class_checkpoint::class_checkpoint(std::string dir, const run_request& chosen)
    : dir_(std::move(dir)),
      description_(checkpoint::describe_run(chosen)),
      matrices_(chosen.table),
      classes_(static_cast<int>(edge_classes_of(chosen.table, chosen.geng_order).size())) {
  checkpoint::claim(dir_, description_);
}

std::optional<class_tally> class_checkpoint::recorded(int edges) {
  // Any negative number of edges maps to part 0; record() must map it the same way for the class
  // to be found again.
  const int k = edges < 0 ? 0 : edges;
  if (!checkpoint::has_part(dir_, k, classes_)) return std::nullopt;
  const checkpoint::part found = checkpoint::read_part(dir_, description_, k, classes_);
  try {
    return tally_from_bytes(found.records, matrices_);
  } catch (const error& damaged) {
    // The decoder knows nothing of files, so the path is added here.
    throw error::failure("\"" + checkpoint::part_path(dir_, k, classes_) + "\" is damaged: " + damaged.what());
  }
}

void class_checkpoint::record(int edges, const class_tally& tally) {
  const int k = edges < 0 ? 0 : edges;
  checkpoint::write_part(dir_, description_, k, classes_, {tally.rows.empty() ? 0 : tally.rows[0].counts.graphs,
                                                           tally_bytes(tally)});
}

}  // namespace spectral::search
