// The text of the pair commands' answers on standard output, one printer a
// command, whichever way the command was run.
//
//   below, nearest   "g1, g2 : d" a pair, nearest first; below --count: the
//                    number of pairs alone
//   neighbours       "graphs: N", the largest and the smallest distance to
//                    a nearest graph with the graph at it, then
//                    "g : h1 h2 ... : d" for every graph with another
//   histogram        "key: value" lines (file, kind, records, records_text,
//                    width, and how many pairs were decided on the exact
//                    distance), then one line per bin from 0 to the last
//                    non-empty one, "low high count", low and high the
//                    bin's edges k WIDTH and (k+1) WIDTH: the lines
//                    distribution_bins writes, which plot_distribution draws
//                    (see README.md)
//   energy           with --width the histogram's lines for the graphs'
//                    energies (kind: graphs); with --top or --bottom
//                    "graphs: N", then "largest K:" and "smallest K:",
//                    each followed by "g : E" lines, most extreme first,
//                    ties in input order (graph6 order for --geng); with
//                    --list "g : E" for every graph in that order: the
//                    lines of laplacian_energy's reports
//
// A graph is written as its number, or its graph6 form (--names graph6);
// a distance as the distance tools write it ("%.12Lg").
#ifndef SPECTRAL_SEARCH_PROGRAM_PRINTERS_H
#define SPECTRAL_SEARCH_PROGRAM_PRINTERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "commands/answer_sinks.h"
#include "commands/question.h"
#include "input/graph_names.h"
#include "program/result_output.h"
#include "program/print_cospectral.h"

namespace spectral::search {

class pair_printer : public pair_sink {
 public:
  pair_printer(result_output& out, naming names) : out_(out), names_(names) {}
  void count(std::uint64_t pairs) override;
  void pair(const labelled_pair& p) override;

 private:
  result_output& out_;
  naming names_;
  std::string text_;
};

class neighbour_printer : public neighbour_sink {
 public:
  neighbour_printer(result_output& out, naming names) : out_(out), names_(names) {}
  void summary(std::uint64_t graphs, const nearest_extremes& extremes) override;
  void graph(const graph_label& graph, const std::vector<graph_label>& mates, long double distance) override;

 private:
  result_output& out_;
  naming names_;
  std::string text_;
};

class histogram_printer : public histogram_sink {
 public:
  explicit histogram_printer(result_output& out) : out_(out) {}
  void write(const histogram_bins& bins, const std::string& input) override;

 private:
  result_output& out_;
};

class energy_printer : public energy_sink {
 public:
  energy_printer(result_output& out, naming names) : out_(out), names_(names) {}
  void write(const energy_tally& tally, const std::string& input) override;

 private:
  void histogram(const energy_tally& tally, const std::string& input);
  void graph(const graph_energy& e);
  result_output& out_;
  naming names_;
  std::string text_;
};

// The printers over one output, as the commands take them.
struct answer_printers {
  answer_printers(result_output& out, naming names)
      : cospectral(names, out), table(names, out), pairs(out, names), neighbours(out, names), histogram(out),
        energies(out, names) {}
  answer_sinks sinks() { return {cospectral, pairs, neighbours, histogram, energies}; }

  cospectral_printer cospectral;
  cospectral_table_printer table;
  pair_printer pairs;
  neighbour_printer neighbours;
  histogram_printer histogram;
  energy_printer energies;
};

}  // namespace spectral::search

#endif
