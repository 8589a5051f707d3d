/*
 * Writes the nearest-graph answers, each call going either to the structured output or to the text
 * output, never both. The two methods share text_ as a scratch line, which each one resets before
 * use, so nothing carries over from call to call. Names and distances go through the shared append
 * functions in the text form.
 */
#include "program/printers.h"
#include "program/print_text.h"

namespace spectral::search {

void neighbour_printer::summary(std::uint64_t graphs, const nearest_extremes& extremes) {
  if (data_ != nullptr) {
    named_fields items = {{"graphs", field::integer(graphs)}};
    // The flag of the largest extreme decides for both: without it the summary holds the number of
    // graphs alone.
    if (extremes.largest.found) {
      items.push_back({"largest distance to a nearest graph", field::number(extremes.largest.distance)});
      items.push_back({"graph at the largest", field::name(extremes.largest.graph, names_)});
      items.push_back({"smallest distance to a nearest graph", field::number(extremes.smallest.distance)});
      items.push_back({"graph at the smallest", field::name(extremes.smallest.graph, names_)});
    }
    data_->summary(items);
    return;
  }
  text_ = "graphs: " + std::to_string(graphs) + "\n";
  if (extremes.largest.found) {
    text_ += "largest distance to a nearest graph: ";
    append_distance(extremes.largest.distance, text_);
    text_ += " (graph ";
    append_name(extremes.largest.graph, names_, text_);
    text_ += ")\nsmallest distance to a nearest graph: ";
    append_distance(extremes.smallest.distance, text_);
    text_ += " (graph ";
    append_name(extremes.smallest.graph, names_, text_);
    text_ += ")\n";
  }
  out_.write(text_);
}

// Mates keep the order they are given in: graph 3 with mates 7 and 9 at 0.5 gives "3 : 7 9 : 0.5".
// With no mates the two colons stay, as "3 : : 0.5", so the line still splits at them.
void neighbour_printer::graph(const graph_label& graph, const std::vector<graph_label>& mates, long double distance) {
  if (data_ != nullptr) {
    std::vector<field> nearest;
    for (const graph_label& h : mates) nearest.push_back(field::name(h, names_));
    data_->row(neighbour_rows, {field::name(graph, names_), field::list(nearest), field::number(distance)});
    return;
  }
  text_.clear();
  append_name(graph, names_, text_);
  text_ += " :";
  for (const graph_label& h : mates) {
    text_ += ' ';
    append_name(h, names_, text_);
  }
  text_ += " : ";
  append_distance(distance, text_);
  text_ += '\n';
  out_.write(text_);
}

}  // namespace spectral::search
