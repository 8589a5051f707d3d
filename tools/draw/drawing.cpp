#include "drawing.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "error.h"

namespace spectral::drawing {

namespace {

constexpr double points_per_inch = 72;
// Room around and between graphs, and the height of a label line, in
// points (the labels are set in 11 pt; a digit is about 6.5 pt wide).
constexpr double gap = 24;
constexpr double label_line_height = 14;
constexpr double label_char_width = 6.5;
// The vertices: small black discs, so that edges stay visible.
constexpr const char* vertex_style =
    "node [shape=circle, width=0.12, height=0.12, fixedsize=true, style=filled, fillcolor=black, label=\"\"];\n";

std::string vertex_name(int graph, int v) { return "g" + std::to_string(graph) + "v" + std::to_string(v); }

// The text as a DOT string literal: quotes and backslashes escaped, each
// line centred ("\n" in DOT).
std::string dot_literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

double label_width(const std::string& label) {
  std::size_t longest = 0;
  for (const std::string& line : lines_of(label)) longest = std::max(longest, line.size());
  return static_cast<double>(longest) * label_char_width;
}

std::string position(double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "\"%.2f,%.2f!\"", x, y);
  return text;
}

}  // namespace

std::vector<named_graph> graphs_on_line(std::string_view line) {
  std::vector<named_graph> found;
  std::istringstream words{std::string(line)};
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    named_graph next{word, {}};
    if (word.empty() || graph6::decode_line(word, next.g).status != graph6::decode_status::graph) continue;
    found.push_back(std::move(next));
  }
  return found;
}

std::string layout_request(const graph6::graph& g) {
  std::string dot = "graph {\n";
  dot += vertex_style;
  for (int v = 0; v < g.order; ++v) dot += vertex_name(0, v) + ";\n";
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      if (g.adjacent(i, j)) dot += vertex_name(0, i) + " -- " + vertex_name(0, j) + ";\n";
    }
  }
  return dot + "}\n";
}

// Lines "node NAME X Y ..." (inches) give the vertex places; the
// box is that of the vertex centres, so every graph is placed alike.
layout read_plain_layout(const std::string& plain, int order) {
  layout found;
  found.x.assign(order, 0);
  found.y.assign(order, 0);
  std::vector<bool> seen(order, false);
  for (const std::string& line : lines_of(plain)) {
    std::istringstream fields(line);
    std::string kind, name;
    double x = 0, y = 0;
    if (!(fields >> kind >> name >> x >> y) || kind != "node") continue;
    int v = -1;
    if (std::sscanf(name.c_str(), "g0v%d", &v) != 1 || v < 0 || v >= order) continue;
    found.x[v] = x * points_per_inch;
    found.y[v] = y * points_per_inch;
    seen[v] = true;
  }
  if (std::count(seen.begin(), seen.end(), false) > 0) throw error::failure("neato gave no place to some vertex");
  if (order > 0) {
    const auto [x_low, x_high] = std::minmax_element(found.x.begin(), found.x.end());
    const auto [y_low, y_high] = std::minmax_element(found.y.begin(), found.y.end());
    const double left = *x_low, bottom = *y_low;
    found.width = *x_high - left;
    found.height = *y_high - bottom;
    for (double& x : found.x) x -= left;
    for (double& y : found.y) y -= bottom;
  }
  return found;
}

std::string picture(const std::vector<named_graph>& graphs, const std::vector<layout>& layouts,
                    const std::vector<std::string>& labels, int columns) {
  // Every cell alike: as wide as the widest graph or label, as high as the
  // highest graph over the most label lines.
  double cell_width = 0, graph_height = 0;
  std::size_t label_lines = 1;
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    cell_width = std::max({cell_width, layouts[k].width, label_width(labels[k])});
    graph_height = std::max(graph_height, layouts[k].height);
    label_lines = std::max(label_lines, lines_of(labels[k]).size());
  }
  cell_width += gap;
  const double label_height = static_cast<double>(label_lines) * label_line_height;
  const double cell_height = graph_height + label_height + 2 * gap;
  std::string dot = "graph {\npad=0.2;\n";
  dot += vertex_style;
  for (std::size_t k = 0; k < graphs.size(); ++k) {
    const int graph = static_cast<int>(k);
    const double left = static_cast<double>(graph % columns) * cell_width + (cell_width - layouts[k].width) / 2;
    const double bottom = -static_cast<double>(graph / columns) * cell_height + label_height + gap;
    const graph6::graph& g = graphs[k].g;
    for (int v = 0; v < g.order; ++v) {
      dot += vertex_name(graph, v) + " [pos=" + position(left + layouts[k].x[v], bottom + layouts[k].y[v]) + "];\n";
    }
    for (int i = 0; i < g.order; ++i) {
      for (int j = i + 1; j < g.order; ++j) {
        if (g.adjacent(i, j)) dot += vertex_name(graph, i) + " -- " + vertex_name(graph, j) + ";\n";
      }
    }
    const double centre = static_cast<double>(graph % columns) * cell_width + cell_width / 2;
    dot += "label" + std::to_string(graph) + " [shape=plaintext, style=\"\", fixedsize=false, fontsize=11, label=" +
           dot_literal(labels[k]) + ", pos=" + position(centre, bottom - gap / 2 - label_height / 2) + "];\n";
  }
  return dot + "}\n";
}

}  // namespace spectral::drawing
