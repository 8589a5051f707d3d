#include "program/per_graph_answers.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arithmetic/char_poly.h"
#include "arithmetic/exact_spectrum.h"
#include "commands/below.h"
#include "commands/closest.h"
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

// A graph as a row's field: its number, or its graph6 form.
field name_field(const input_graph& g, naming names) {
  return names == naming::graph6 ? field::text(graph6_name(g.g)) : field::integer_text(std::to_string(g.number));
}

void write_polynomials(const run_request& chosen, result_output& out, structured_output* data) {
  graph_input input(chosen.input, chosen.format);
  input.keep_copies();  // each graph's polynomial, as it was asked
  std::string line;
  for (input_graph g; input.next(g);) {
    if (data != nullptr) {
      std::vector<field> coefficients;
      for (const std::string& c : characteristic_polynomial(g.g, chosen.matrix)) {
        coefficients.push_back(field::integer_text(c));
      }
      data->row(polynomial_rows, {name_field(g, chosen.names), field::list(coefficients)});
      continue;
    }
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

// Every query graph, refused before anything is written when geng could
// not make its candidates.
std::vector<input_graph> query_graphs(const run_request& chosen) {
  std::vector<input_graph> graphs;
  graph_input input(chosen.input, chosen.format);
  input.keep_copies();  // each graph answered, as it was asked
  for (input_graph g; input.next(g);) {
    if (chosen.among.empty() && g.g.order > geng_max_order) {
      throw error::usage("graph " + std::to_string(g.number) + " has " + std::to_string(g.g.order) +
                         " vertices: nauty-geng makes graphs of at most 32 (give the candidates with --among)");
    }
    graphs.push_back(g);
  }
  return graphs;
}

// mates as a row: the graph, the matrix, its mates (none when its
// spectrum determines it) and the number of graphs compared.
std::vector<field> mates_row(const input_graph& g, matrix_kind kind, const mates_found& found, naming names) {
  std::vector<field> mates;
  for (const std::string& form : found.mates) mates.push_back(field::text(form));
  return {name_field(g, names), field::text(matrix_letter(kind)), field::list(mates), field::integer(found.candidates)};
}

void write_mates(const run_request& chosen, const cluster& ranks, result_output& out, structured_output* data) {
  const std::vector<input_graph> graphs = query_graphs(chosen);
  // Each matrix of --matrix A,L,... answered on its own line.
  const std::vector<matrix_kind> kinds = chosen.table.empty() ? std::vector<matrix_kind>{chosen.matrix} : chosen.table;
  std::vector<mates_query> queries;
  for (const input_graph& g : graphs) {
    for (const matrix_kind kind : kinds) queries.push_back({g.g, kind});
  }
  std::vector<mates_found> found;
  if (chosen.among.empty()) {
    found = mates_from_geng(queries, ranks);
  } else {
    std::vector<graph> among;
    graph_input candidates(chosen.among, input_format::graph6);
    // Copies among the candidates are one mate already (mates.h); the
    // count of candidates compared takes every graph of FILE2.
    candidates.keep_copies();
    for (input_graph g; candidates.next(g);) among.push_back(g.g);
    found = mates_among(queries, among, ranks);
  }
  if (!ranks.is_root()) return;
  for (std::size_t k = 0; k < queries.size(); ++k) {
    const input_graph& g = graphs[k / kinds.size()];
    if (data != nullptr) {
      data->row(mates_rows, mates_row(g, queries[k].kind, found[k], chosen.names));
      continue;
    }
    out.write(name_of(g, chosen.names) + mates_line(g.g, queries[k].kind, found[k], chosen));
  }
}

// Every query's nearest candidates, joined on rank 0 (commands/closest.h).
std::vector<std::vector<close_graph>> nearest_candidates(const run_request& chosen,
                                                         const std::vector<input_graph>& graphs,
                                                         const cluster& ranks, std::vector<std::string>& said) {
  const long double floor = chosen.min_given ? above_bound(chosen.min_distance) : no_floor;
  std::vector<graph> queries;
  for (const input_graph& g : graphs) queries.push_back(g.g);
  const closest_question asked{chosen.matrix, static_cast<std::uint64_t>(chosen.k), floor, chosen.progress};
  if (chosen.among.empty()) return find_closest(queries, asked, nullptr, ranks);
  // FILE2's copies of a graph are left out: a nearest graph once.
  graph_input candidates(chosen.among, input_format::graph6);
  candidates.use_threads(chosen.threads);
  std::vector<std::vector<close_graph>> found = find_closest(queries, asked, &candidates, ranks);
  said = candidates.checks().copy_warnings();
  return found;
}

// closest K on rank 0: "g, h : d" lines, each query's nearest first.  The
// candidates of geng are named by their graph6 form, those of --among as
// the command's other graphs are.
void write_closest(const run_request& chosen, const cluster& ranks, result_output& out, structured_output* data) {
  const std::vector<input_graph> graphs = query_graphs(chosen);
  std::vector<std::string> said;  // the warnings about FILE2, after the answers
  const std::vector<std::vector<close_graph>> found = nearest_candidates(chosen, graphs, ranks, said);
  if (!ranks.is_root()) return;
  char distance[64];
  for (std::size_t q = 0; q < graphs.size(); ++q) {
    const std::string name = name_of(graphs[q], chosen.names);
    for (const close_graph& c : found[q]) {
      format_distance(c.distance, distance);
      const bool by_form = chosen.among.empty() || chosen.names == naming::graph6;
      const std::string other = by_form ? graph6_name(c.g) : std::to_string(c.number);
      if (data != nullptr) {
        data->row(closest_rows, {name_field(graphs[q], chosen.names), by_form ? field::text(other) : field::integer_text(other),
                              field::number(c.distance)});
        continue;
      }
      out.write(name + ", " + other + " : " + distance + "\n");
    }
  }
  for (const std::string& line : said) std::fprintf(stderr, "spectral_search: %s\n", line.c_str());
}

}  // namespace

void answer_each_graph(const run_request& chosen, const cluster& ranks, result_output& out, structured_output* data) {
  if (chosen.what == command::polynomial) {
    if (ranks.is_root()) write_polynomials(chosen, out, data);
  } else if (chosen.what == command::closest) {
    write_closest(chosen, ranks, out, data);
  } else {
    write_mates(chosen, ranks, out, data);
  }
}

}  // namespace spectral::search
