// The energy command: every graph's energy E = sum |lambda - tr(M) / n|
// over the spectrum of its matrix M (matrix::energy_about_mean), that is
//   A, S   the graph energy sum |lambda| (trace 0),
//   L      the Laplacian energy sum |mu - 2m/n|, bit for bit what
//          laplacian_energy writes in "energy.dat" for the same graph,
//   Q      the signless Laplacian energy sum |q - 2m/n|,
//   D      the distance energy sum |lambda| of a connected graph (trace 0),
// and the answers drawn from them without holding every graph's energy:
// the K largest and the K smallest with the graphs reaching them (every
// graph tied with the K-th listed too), a histogram of the energies, and,
// only when asked, every graph's energy in input order.
//
// An energy_tally gathers the answers of any set of graphs; tallies of
// disjoint sets merge into the tally of their union, whatever the grouping,
// so a split run (one tally per part) answers as one process does.
//
// A tally as bytes (a part of a split run, a rank's share), little-endian,
// every number 8 bytes (byte_layout.h), back to back:
//   graphs       the graphs tallied
//   bin count    then that many counts: bin k holds the graphs with
//                k W <= E < (k + 1) W, the edges as histogram_bins::edge
//   then three lists, the largest, the smallest and the listed graphs,
//   each its entry count and then its entries (graph_entry_bytes.h): the
//   energy as the value, the position as the place (0 from geng), and no
//   name when graphs are named by number.
#ifndef SPECTRAL_SEARCH_COMMANDS_ENERGIES_H
#define SPECTRAL_SEARCH_COMMANDS_ENERGIES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"
#include "byte_layout.h"
#include "commands/graph_entry_bytes.h"
#include "commands/question.h"
#include "input/graph_input.h"

namespace spectral::search {

namespace energy_bytes {
constexpr std::size_t field = 8;
constexpr std::size_t graphs_offset = 0;
constexpr std::size_t bin_count_offset = graphs_offset + field;
constexpr std::size_t bins_offset = bin_count_offset + field;
static_assert(field == graph_entry_bytes::count_size, "a tally's numbers are as wide as its lists' counts");
}  // namespace energy_bytes

// The energy of g's matrix `kind`, from the Jacobi spectrum the distance
// tools compute (exact_spectrum.h); 0 for a graph of order 0.
long double graph_energy_of(const graph& g, matrix_kind kind);

// One graph's energy and how it is named and ordered.
struct graph_energy {
  long double energy = 0;
  std::uint64_t position = 0;
  std::int64_t number = 0;
  std::string name;  // the graph6 form, when graphs are named by it
};

// What an energy run answers: --top K, --bottom K (0: not asked), --width W
// (0: no histogram), --list.
struct energy_answers_asked {
  std::int64_t top = 0;
  std::int64_t bottom = 0;
  long double width = 0;
  bool list = false;
  // Graphs are ordered by graph6 form (from nauty-geng, whose places
  // depend on the split), else by position.
  bool by_name = false;
};
energy_answers_asked energy_answers_of(const question& chosen, bool by_name);

// The graphs of the K largest (or smallest) energies and all tied with the
// K-th: at most K distinct energies' worth, whatever the number added.
class extreme_energies {
 public:
  extreme_energies(std::size_t k, bool largest) : k_(k), largest_(largest) {}
  void add(graph_energy e);
  // Most extreme first; graphs of one energy in the tally's order.
  std::vector<graph_energy> in_order(bool by_name) const;
  std::size_t held() const { return held_; }

 private:
  void trim();
  std::size_t k_;
  bool largest_;
  std::size_t held_ = 0;
  std::map<long double, std::vector<graph_energy>> groups_;
};

class energy_tally {
 public:
  explicit energy_tally(const energy_answers_asked& asked);
  const energy_answers_asked& asked() const { return asked_; }

  void add(graph_energy e);
  // Adds the graphs of another tally of the same question (as bytes).
  void merge(const spectral::layout::bytes& theirs);
  spectral::layout::bytes bytes() const;

  std::uint64_t graphs() const { return graphs_; }
  std::vector<graph_energy> largest() const { return largest_.in_order(asked_.by_name); }
  std::vector<graph_energy> smallest() const { return smallest_.in_order(asked_.by_name); }
  // Bin k: [k W, (k + 1) W); up to the last non-empty one.
  const std::vector<std::uint64_t>& bins() const { return bins_; }
  long double edge(std::int64_t k) const { return static_cast<long double>(k) * asked_.width; }
  // Every graph, in input order (by graph6 form from nauty-geng).
  std::vector<graph_energy> listed() const;

 private:
  void count(long double energy, std::uint64_t times);
  energy_answers_asked asked_;
  std::uint64_t graphs_ = 0;
  std::vector<std::uint64_t> bins_;
  extreme_energies largest_;
  extreme_energies smallest_;
  std::vector<graph_energy> listed_;
};

// Where the answers go: the program's printer, on rank 0 only; input names
// the graphs' input ("-" for standard input), as the histogram does.
class energy_sink {
 public:
  virtual ~energy_sink() = default;
  virtual void write(const energy_tally& tally, const std::string& input) = 0;
};

// The energies of a batch of graphs, on `threads` threads, in batch order.
// Throws graph_failure for a graph whose spectrum fails.
std::vector<long double> energies_of(const std::vector<input_graph>& batch, matrix_kind kind, int threads);

// Which graphs of an input a tally takes: those at places p (from 0) with
// p % every == offset, with p as their position, or, for nauty-geng's
// graphs (whose places depend on the split), all of them at position 0.
struct input_share {
  std::uint64_t every = 1;
  std::uint64_t offset = 0;
  bool generated = false;
};

// The graphs of the input that `share` takes into tally, named by their
// graph6 form when `named`.
void tally_energies(graph_input& input, matrix_kind kind, int threads, bool named, const input_share& share,
                    energy_tally& tally);

// One process reading the whole input.
void answer_energies(const question& chosen, graph_input& input, int threads, energy_sink& sink);

}  // namespace spectral::search

#endif
