#include "program/print_cospectral.h"

#include <algorithm>
#include <string>
#include <vector>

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
  if (!copies_named_ && copies_ != nullptr) {
    for (const graph_copy& c : copies_->found()) {
      copy_names_[c.first] += "=" + (by_graph6_ ? graph6::encode(c.g) : std::to_string(c.number));
    }
  }
  copies_named_ = true;
  line_.clear();
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (k > 0) line_ += ' ';
    if (by_graph6_) {
      line_.append(members[k].graph6);
    } else {
      line_ += std::to_string(members[k].number);
    }
    if (copy_names_.empty()) continue;
    if (const auto named = copy_names_.find(members[k].number); named != copy_names_.end()) line_ += named->second;
  }
  line_ += '\n';
  out_.write(line_);
}

void cospectral_table_printer::table(const std::vector<matrix_row>& rows, std::uint64_t mate_for_every_matrix) {
  const std::vector<std::string> headings = {"matrix", "graphs", "with a mate", "classes", "largest class"};
  std::vector<std::vector<std::string>> cells;
  std::string letters;
  for (const matrix_row& r : rows) {
    cells.push_back({matrix_letter(r.kind), std::to_string(r.counts.graphs), std::to_string(r.counts.with_mate),
                     std::to_string(r.counts.classes), std::to_string(r.largest_class)});
    letters += (letters.empty() ? "" : ",") + std::string(matrix_letter(r.kind));
  }
  std::vector<std::size_t> widths;
  for (const std::string& h : headings) widths.push_back(h.size());
  for (const auto& row : cells) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  // The letters to the left, the numbers to the right, two blanks between.
  const auto line = [&](const std::vector<std::string>& row) {
    std::string text = row[0] + std::string(widths[0] - row[0].size(), ' ');
    for (std::size_t c = 1; c < row.size(); ++c) text += "  " + std::string(widths[c] - row[c].size(), ' ') + row[c];
    return text + "\n";
  };
  std::string text = line(headings);
  for (const auto& row : cells) text += line(row);
  text += "graphs with a mate for every matrix (" + letters + "): " + std::to_string(mate_for_every_matrix) + "\n";
  out_.write(text);
}

void cospectral_table_printer::classes_of(matrix_kind kind) {
  out_.write(std::string("classes of ") + matrix_letter(kind) + ":\n");
}

}  // namespace spectral::search
