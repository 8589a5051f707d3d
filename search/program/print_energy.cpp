/*
 * Writes the energy answers held in a tally, as text or as rows. The entry point is write, which
 * turns to write_data when data_ is given and otherwise writes the histogram, the largest, the
 * smallest and the listed graphs in that order. What was asked, read from the tally, decides which
 * of these parts appear.
 */
#include "program/printers.h"
#include "program/print_text.h"

namespace spectral::search {

namespace {

// The thousands grouped, as distribution_bins writes records_text.
std::string grouped(std::uint64_t count) {
  std::string text = std::to_string(count);
  // Works from the right, so an inserted comma does not shift the places still to come: "1234567"
  // becomes "1234,567", then "1,234,567". The signed index matters for short numbers: "12" starts
  // at -1 and is left alone.
  for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) text.insert(static_cast<std::size_t>(at), ",");
  return text;
}

}  // namespace

void energy_printer::graph(const graph_energy& e) {
  text_.clear();
  append_name(graph_label{e.number, e.position, e.name}, names_, text_);
  text_ += " : ";
  append_distance(e.energy, text_);
  text_ += '\n';
  out_.write(text_);
}

void energy_printer::histogram(const energy_tally& tally, const std::string& input) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept;
  // "runs/a.g6" becomes "a.g6".
  const std::string file = input == "-" ? "standard input" : input.substr(input.find_last_of('/') + 1);
  std::string text = "file: " + file + "\nkind: graphs\nmatrix: " + matrix_letter(matrix_) +
                     "\nrecords: " + std::to_string(tally.graphs()) +
                     "\nrecords_text: " + grouped(tally.graphs()) + "\nwidth: ";
  append_distance(tally.asked().width, text);
  text += '\n';
  out_.write(text);
  // Bin 0 always, then up to the last non-empty bin (the tally keeps no
  // empty bins past it).
  const std::vector<std::uint64_t>& bins = tally.bins();
  const std::size_t shown = bins.empty() ? 1 : bins.size();
  for (std::size_t k = 0; k < shown; ++k) {
    text.clear();
    append_distance(tally.edge(static_cast<std::int64_t>(k)), text);
    text += ' ';
    append_distance(tally.edge(static_cast<std::int64_t>(k) + 1), text);
    // With no bins the loop still runs once, and the test on k writes 0 instead of reading past
    // the end.
    text += ' ' + std::to_string(k < bins.size() ? bins[k] : 0) + '\n';
    out_.write(text);
  }
}

// The same answers as rows: the bins of --width, and one row per graph of
// --top, --bottom and --list, `which` saying which answer it belongs to.
void energy_printer::write_data(const energy_tally& tally, const std::string& input) {
  const energy_answers_asked& asked = tally.asked();
  // This short summary stands only when no width was asked; otherwise it is replaced below, and
  // the count of graphs appears as "records".
  named_fields summary = {{"graphs", field::integer(tally.graphs())}};
  if (asked.width > 0) {
    const std::string file = input == "-" ? "standard input" : input.substr(input.find_last_of('/') + 1);
    summary = {{"file", field::text(file)},
               {"kind", field::text("graphs")},
               {"matrix", field::text(matrix_letter(matrix_))},
               {"records", field::integer(tally.graphs())},
               {"width", field::number(asked.width)}};
    const std::vector<std::uint64_t>& bins = tally.bins();
    for (std::size_t k = 0; k < (bins.empty() ? 1 : bins.size()); ++k) {
      data_->row(bin_rows, {field::number(tally.edge(static_cast<std::int64_t>(k))),
                          field::number(tally.edge(static_cast<std::int64_t>(k) + 1)),
                          field::integer(k < bins.size() ? bins[k] : 0)});
    }
  }
  // Sent after the bin rows but before the rows of single graphs.
  data_->summary(summary);
  const auto rows = [&](const char* which, const std::vector<graph_energy>& energies) {
    for (const graph_energy& e : energies) {
      data_->row(energy_rows, {field::text(which), field::name(graph_label{e.number, e.position, e.name}, names_),
                              field::number(e.energy)});
    }
  };
  if (asked.top > 0) rows("largest", tally.largest());
  if (asked.bottom > 0) rows("smallest", tally.smallest());
  if (asked.list) rows("listed", tally.listed());
}

void energy_printer::write(const energy_tally& tally, const std::string& input) {
  if (data_ != nullptr) {
    write_data(tally, input);
    return;
  }
  const energy_answers_asked& asked = tally.asked();
  if (asked.width > 0) histogram(tally, input);
  // One count line serves both answers, so it is written once even when both are asked.
  if (asked.top > 0 || asked.bottom > 0) out_.write("graphs: " + std::to_string(tally.graphs()) + "\n");
  if (asked.top > 0) {
    // The number in the heading is the one asked for, not a count of the lines that follow.
    out_.write("largest " + std::to_string(asked.top) + ":\n");
    for (const graph_energy& e : tally.largest()) graph(e);
  }
  if (asked.bottom > 0) {
    out_.write("smallest " + std::to_string(asked.bottom) + ":\n");
    for (const graph_energy& e : tally.smallest()) graph(e);
  }
  // Listed graphs get no heading, so a list asked for alone is nothing but lines of name and
  // energy.
  if (asked.list) {
    for (const graph_energy& e : tally.listed()) graph(e);
  }
}

}  // namespace spectral::search
