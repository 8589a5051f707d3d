// Graphs drawn side by side: the graphs named on lines of text, each one's
// Graphviz layout, and one picture of them all.
//
// Every graph is laid out on its own by neato (a spring layout suits
// graphs with no hierarchy); its node positions, read back from neato's
// "plain" output, are then moved into a row of columns and pinned, with
// the graph's label under it, in one DOT graph that `neato -n2` draws
// without moving anything.  A single neato run over all graphs would pack
// them where it likes and could not keep a label with its graph.
#ifndef SPECTRAL_TOOLS_DRAW_DRAWING_H
#define SPECTRAL_TOOLS_DRAW_DRAWING_H

#include <string>
#include <string_view>
#include <vector>

#include "graph6.h"

namespace spectral::drawing {

struct named_graph {
  std::string name;  // its graph6 form as written
  graph6::graph g;
};

// The graphs of one line of text: every blank-separated word that is a
// whole graph6 form (a trailing comma taken off, as in "g, h : d"), in
// order; the other words (numbers, matrix letters, "mates", ":") are not
// graphs.  So the lines of `cospectral --list --names graph6`, of `mates`,
// of `closest --names graph6` and plain graph6 files are read as they are.
std::vector<named_graph> graphs_on_line(std::string_view line);

// Where neato put one graph's vertices, in points, and the box around them.
struct layout {
  std::vector<double> x, y;
  double width = 0;
  double height = 0;
};

// The DOT text of one graph for neato to lay out.
std::string layout_request(const graph6::graph& g);

// The positions in neato's -Tplain output of layout_request(g).
layout read_plain_layout(const std::string& plain, int order);

// One DOT graph of every graph at its pinned place, `columns` to a row,
// labels[k] under graph k (lines separated by '\n').
std::string picture(const std::vector<named_graph>& graphs, const std::vector<layout>& layouts,
                    const std::vector<std::string>& labels, int columns);

}  // namespace spectral::drawing

#endif
