#include "program/print_cospectral.h"

namespace spectral::search {

void cospectral_printer::counts(const cospectral_counts& counts) {
  std::string text;
  text += "graphs: " + std::to_string(counts.graphs) + "\n";
  text += "graphs with a cospectral mate: " + std::to_string(counts.with_mate) + "\n";
  text += "distinct spectra: " + std::to_string(counts.distinct) + "\n";
  text += "classes of cospectral graphs: " + std::to_string(counts.classes) + "\n";
  for (const auto& [size, count] : counts.classes_of_size) {
    text += "classes of " + std::to_string(size) + " graphs: " + std::to_string(count) + "\n";
  }
  out_.write(text);
}

void cospectral_printer::one_class(const std::vector<named_graph>& members) {
  line_.clear();
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (k > 0) line_ += ' ';
    if (by_graph6_) {
      line_.append(members[k].graph6);
    } else {
      line_ += std::to_string(members[k].number);
    }
  }
  line_ += '\n';
  out_.write(line_);
}

}  // namespace spectral::search
