#include "program/per_graph_answers.h"

#include <string>
#include <vector>

#include "arithmetic/char_poly.h"
#include "commands/mates.h"
#include "input/graph_input.h"
#include "program/result_output.h"

namespace spectral::search {

namespace {

// The most vertices nauty-geng generates graphs on.
constexpr int geng_max_order = 32;

std::string name_of(const input_graph& g, naming names) {
  return names == naming::graph6 ? graph6_name(g.g) : std::to_string(g.number);
}

void write_polynomials(const run_request& chosen, result_output& out) {
  graph_input input(chosen.input, chosen.format);
  std::string line;
  for (input_graph g; input.next(g);) {
    line = name_of(g, chosen.names) + " :";
    for (const std::string& c : characteristic_polynomial(g.g, chosen.matrix)) line += " " + c;
    line += '\n';
    out.write(line);
  }
}

// "1 graph", "2 graphs".
std::string counted(std::uint64_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

std::string mates_line(const graph& g, matrix_kind kind, const mates_found& found, const run_request& chosen) {
  std::string text = std::string(" ") + matrix_letter(kind) + " : ";
  if (!found.mates.empty()) {
    text += "mates";
    for (const std::string& form : found.mates) text += " " + form;
    return text + "\n";
  }
  const std::string order = counted(static_cast<std::uint64_t>(g.order), "vertex", "vertices");
  if (!chosen.among.empty()) {
    return text + "determined by its spectrum among the " + counted(found.candidates, "graph", "graphs") + " on " +
           order + " of " + chosen.among + "\n";
  }
  const geng_request asked = mate_candidates(g, kind, 0, 1);
  text += "determined by its spectrum among all " +
          counted(found.candidates, asked.connected ? "connected graph" : "graph",
                  asked.connected ? "connected graphs" : "graphs") +
          " on " + order;
  if (asked.edges >= 0) text += " with " + counted(static_cast<std::uint64_t>(asked.edges), "edge", "edges");
  return text + "\n";
}

void write_mates(const run_request& chosen, const cluster& ranks, result_output& out) {
  std::vector<input_graph> graphs;
  std::vector<mates_query> queries;
  graph_input input(chosen.input, chosen.format);
  for (input_graph g; input.next(g);) {
    if (chosen.among.empty() && g.g.order > geng_max_order) {
      throw error::usage("graph " + std::to_string(g.number) + " has " + std::to_string(g.g.order) +
                         " vertices: nauty-geng makes graphs of at most 32 (give the candidates with --among)");
    }
    for (const matrix_kind kind : chosen.matrices) queries.push_back({g.g, kind});
    graphs.push_back(g);
  }
  std::vector<mates_found> found;
  if (chosen.among.empty()) {
    found = mates_from_geng(queries, ranks);
  } else {
    std::vector<graph> among;
    graph_input candidates(chosen.among, input_format::graph6);
    for (input_graph g; candidates.next(g);) among.push_back(g.g);
    found = mates_among(queries, among, ranks);
  }
  if (!ranks.is_root()) return;
  for (std::size_t k = 0; k < queries.size(); ++k) {
    const input_graph& g = graphs[k / chosen.matrices.size()];
    out.write(name_of(g, chosen.names) + mates_line(g.g, queries[k].kind, found[k], chosen));
  }
}

}  // namespace

void answer_each_graph(const run_request& chosen, const cluster& ranks) {
  result_output out(ranks.is_root());
  if (chosen.what == command::polynomial) {
    if (ranks.is_root()) write_polynomials(chosen, out);
  } else {
    write_mates(chosen, ranks, out);
  }
  out.close();
}

}  // namespace spectral::search
