/*
 * Renders the answers about cospectral graphs as plain text or, when data_ is given, as rows and
 * summaries, so each run uses one of the two forms. The table printer holds no class logic of its
 * own: it hands classes to an inner cospectral_printer, and in the data form classes_of must run
 * before the classes of its matrix so that their rows carry the right letter. The names of
 * left-out copies are gathered once, at the first class, so name_copies has to be called before
 * that.
 */
#include "program/print_cospectral.h"

#include <algorithm>
#include <string>
#include <vector>

namespace spectral::search {

named_fields count_fields(const cospectral_counts& counts) {
  named_fields items = {{"graphs", field::integer(counts.graphs)},
                        {"graphs with a cospectral mate", field::integer(counts.with_mate)},
                        {"distinct spectra", field::integer(counts.distinct)},
                        {"classes of cospectral graphs", field::integer(counts.classes)}};
  // One field per size, so the length of the summary varies with the input: two classes of 3
  // graphs add "classes of 3 graphs" with value 2.
  for (const auto& [size, count] : counts.classes_of_size) {
    items.push_back({"classes of " + std::to_string(size) + " graphs", field::integer(count)});
  }
  return items;
}

// The labels repeat those of count_fields; a change to one has to be made in both, or the two
// forms name the same count differently.
void cospectral_printer::counts(const cospectral_counts& counts) {
  if (data_ != nullptr) {
    data_->summary(count_fields(counts));
    return;
  }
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
  // Several copies of one graph add to the same string: for graph 3 with copies 9 and 12 it grows
  // from empty to "=9" and then "=9=12".
  if (!copies_named_ && copies_ != nullptr) {
    for (const graph_copy& c : copies_->found()) {
      copy_names_[c.first] += "=" + (by_graph6_ ? graph6::encode(c.g) : std::to_string(c.number));
    }
  }
  // Set even when copies_ is null, so copies handed over after the first class are not picked up.
  copies_named_ = true;
  if (data_ != nullptr) {
    std::vector<field> graphs;
    std::vector<field> copies;
    for (const named_graph& g : members) {
      const std::string name = by_graph6_ ? std::string(g.graph6) : std::to_string(g.number);
      graphs.push_back(by_graph6_ ? field::text(name) : field::integer_text(name));
      // The lookup goes by number in both naming modes, because the map is keyed by the number of
      // the graph copied. Graphs without copies add nothing here, so this list can be shorter than
      // graphs, and each entry starts with the graph's own name.
      if (const auto named = copy_names_.find(g.number); named != copy_names_.end()) {
        copies.push_back(field::text(name + named->second));
      }
    }
    // An empty matrix_ means set_matrix was not called, as for a single matrix; the row then has
    // no leading letter and goes out under class_rows.
    if (matrix_.empty()) {
      data_->row(class_rows, {field::integer(members.size()), field::list(graphs), field::list(copies)});
    } else {
      data_->row(table_class_rows,
                 {field::text(matrix_), field::integer(members.size()), field::list(graphs), field::list(copies)});
    }
    return;
  }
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

// One row per matrix; the count of graphs with a mate for every matrix
// as the summary.
void cospectral_table_printer::table_data(const std::vector<matrix_row>& rows, std::uint64_t mate_for_every_matrix) {
  std::string letters;
  for (const matrix_row& r : rows) {
    data_->row(matrix_rows, {field::text(matrix_letter(r.kind)), field::integer(r.counts.graphs),
                            field::integer(r.counts.with_mate), field::integer(r.counts.classes),
                            field::integer(r.largest_class)});
    // The comma goes before each letter but the first, giving "A" and then "A,L".
    letters += (letters.empty() ? "" : ",") + std::string(matrix_letter(r.kind));
  }
  data_->summary({{"graphs with a mate for every matrix (" + letters + ")", field::integer(mate_for_every_matrix)}});
}

void cospectral_table_printer::table(const std::vector<matrix_row>& rows, std::uint64_t mate_for_every_matrix) {
  if (data_ != nullptr) {
    table_data(rows, mate_for_every_matrix);
    return;
  }
  const std::vector<std::string> headings = {"matrix", "graphs", "with a mate", "classes", "largest class"};
  std::vector<std::vector<std::string>> cells;
  std::string letters;
  for (const matrix_row& r : rows) {
    cells.push_back({matrix_letter(r.kind), std::to_string(r.counts.graphs), std::to_string(r.counts.with_mate),
                     std::to_string(r.counts.classes), std::to_string(r.largest_class)});
    letters += (letters.empty() ? "" : ",") + std::string(matrix_letter(r.kind));
  }
  std::vector<std::size_t> widths;
  // Starting from the headings keeps each width at least as large as any cell of its column. The
  // padding below subtracts unsigned sizes, which would wrap round for a cell wider than its
  // column. Under "with a mate", 11 wide, "1508" gets 7 blanks after the two that separate
  // columns.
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

// In the data form nothing is written here: the letter is stored and becomes the first field of
// each class row that follows. The text form needs only the heading, since its class lines do not
// use the letter.
void cospectral_table_printer::classes_of(matrix_kind kind) {
  if (data_ != nullptr) {
    classes_.set_matrix(kind);
    return;
  }
  out_.write(std::string("classes of ") + matrix_letter(kind) + ":\n");
}

}  // namespace spectral::search
