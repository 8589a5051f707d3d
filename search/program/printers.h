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
//                    distance; matrix, the letter of --matrix), then one line per bin from 0 to the last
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
//
// With --format csv or json each printer hands the same answers to a
// structured_output instead (structured_output.h): one row per class,
// pair, graph, bin or energy, the summary lines as its summary, each
// number the text above writes.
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
#include "program/structured_output.h"

namespace spectral::search {

// `data`: where the answers go as rows (--format csv or json), null for
// the text form.  Not owned.
class pair_printer : public pair_sink {
 public:
  pair_printer(result_output& out, naming names, structured_output* data = nullptr)
      : out_(out), names_(names), data_(data) {}
  void count(std::uint64_t pairs) override;
  void pair(const labelled_pair& p) override;

 private:
  result_output& out_;
  naming names_;
  structured_output* data_;
  std::string text_;
};

class neighbour_printer : public neighbour_sink {
 public:
  neighbour_printer(result_output& out, naming names, structured_output* data = nullptr)
      : out_(out), names_(names), data_(data) {}
  void summary(std::uint64_t graphs, const nearest_extremes& extremes) override;
  void graph(const graph_label& graph, const std::vector<graph_label>& mates, long double distance) override;

 private:
  result_output& out_;
  naming names_;
  structured_output* data_;
  std::string text_;
};

class histogram_printer : public histogram_sink {
 public:
  histogram_printer(result_output& out, matrix_kind matrix, structured_output* data = nullptr)
      : out_(out), matrix_(matrix), data_(data) {}
  void write(const histogram_bins& bins, const std::string& input) override;

 private:
  result_output& out_;
  matrix_kind matrix_;
  structured_output* data_;
};

class energy_printer : public energy_sink {
 public:
  energy_printer(result_output& out, naming names, matrix_kind matrix, structured_output* data = nullptr)
      : out_(out), names_(names), matrix_(matrix), data_(data) {}
  void write(const energy_tally& tally, const std::string& input) override;

 private:
  void histogram(const energy_tally& tally, const std::string& input);
  void graph(const graph_energy& e);
  void write_data(const energy_tally& tally, const std::string& input);
  result_output& out_;
  naming names_;
  matrix_kind matrix_;
  structured_output* data_;
  std::string text_;
};

// The printers over one output, as the commands take them; `data` as for
// each printer.
struct answer_printers {
  answer_printers(result_output& out, const question& asked, structured_output* data = nullptr)
      : cospectral(asked.names, out, data), table(asked.names, out, data), pairs(out, asked.names, data),
        neighbours(out, asked.names, data), histogram(out, asked.matrix, data),
        energies(out, asked.names, asked.matrix, data) {}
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
