#include "program/printers.h"
#include "program/print_text.h"

namespace spectral::search {

void pair_printer::count(std::uint64_t pairs) { out_.write(std::to_string(pairs) + "\n"); }

void pair_printer::pair(const labelled_pair& p) {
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
