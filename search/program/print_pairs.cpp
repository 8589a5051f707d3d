#include "program/printers.h"
#include "program/print_text.h"

namespace spectral::search {

// below --count: the count is the answer itself, CSV's one row and JSON's
// summary.
void pair_printer::count(std::uint64_t pairs) {
  if (data_ != nullptr) {
    data_->summary({{"pairs", field::integer(pairs)}});
    return;
  }
  out_.write(std::to_string(pairs) + "\n");
}

void pair_printer::pair(const labelled_pair& p) {
  if (data_ != nullptr) {
    data_->row(pair_rows, {field::name(p.first, names_), field::name(p.second, names_), field::number(p.distance)});
    return;
  }
  text_.clear();
  append_name(p.first, names_, text_);
  text_ += ", ";
  append_name(p.second, names_, text_);
  text_ += " : ";
  append_distance(p.distance, text_);
  text_ += '\n';
  out_.write(text_);
}

}  // namespace spectral::search
