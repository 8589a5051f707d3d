#include "parts/part_compute.h"

#include <memory>
#include <optional>
#include <string>

#include "arithmetic/char_poly.h"
#include "arithmetic/exact_spectrum.h"
#include "commands/energies.h"
#include "input/geng_source.h"
#include "parts/part_records.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// The data of a batch of graphs, computed on `threads` threads, appended
// to the part in input order.
void add_batch(const run_request& chosen, const std::vector<input_graph>& batch, const std::vector<std::uint64_t>& places,
               int threads, checkpoint::part& out) {
  std::vector<std::vector<unsigned char>> data(batch.size());
  const bool polynomials = needs_polynomials(chosen.what);
  for_each_range(threads, batch.size(), 64, [&](std::size_t first, std::size_t last, int) {
    std::int64_t ticks[max_order];
    for (std::size_t k = first; k < last; ++k) {
      data[k].clear();
      try {
        if (polynomials) {
          append_poly_key(batch[k].g, chosen.matrix, data[k]);
        } else {
          exact_spectrum_ticks(batch[k].g, chosen.matrix, ticks);
          records::spectrum_data(ticks, batch[k].g.order, data[k]);
        }
      } catch (const std::exception& error) {
        throw graph_failure(batch[k].number, batch[k].line, error.what());
      }
    }
  });
  // cospectral writes names only with --list: without, they are not kept.
  const bool named = chosen.names == naming::graph6 && (chosen.list || !polynomials);
  for (std::size_t k = 0; k < batch.size(); ++k) {
    const std::string name = named ? graph6_name(batch[k].g) : std::string();
    records::append(out.records, places[k], batch[k].number, name, data[k].data(), data[k].size());
  }
  out.graphs += batch.size();
}

// The graphs of part k of m: geng's part of the graphs on geng_order
// vertices (in `own`), else the input file's whole graphs, of which the
// part keeps those at its places.
// With --connected, geng makes only connected graphs, and a file's others
// are left out (silently: every part reads the whole file), as are its
// isomorphic copies but with --keep-copies: every part reads the whole
// file, so each leaves out the same graphs (decided once on the rank, by
// its pass: input_pass.h), and the places are the same.
// The graphs of geng's parts are counted as read (those of a file are not:
// each part reads all of it).
graph_input& part_input(const run_request& chosen, int k, int m, input_pass& pass, std::optional<graph_input>& own) {
  if (chosen.geng_order > 0) {
    own.emplace(std::make_unique<geng_source>(chosen.geng_order, k, m, chosen.connected_only));
    own->count_into(chosen.progress);
    return *own;
  }
  return pass.reading(chosen, own);
}

// energy: the part's answers alone (commands/energies.h), never a record
// per graph, so that a part holds O(K) graphs (unless --list).
checkpoint::part energy_part(const run_request& chosen, int k, int m, int threads, input_pass& pass) {
  const bool generated = chosen.geng_order > 0;
  energy_tally tally(energy_answers_of(chosen, generated));
  std::optional<graph_input> own;
  graph_input& input = part_input(chosen, k, m, pass, own);
  const input_share share{static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(k), generated};
  tally_energies(input, chosen.matrix, threads, chosen.names == naming::graph6, share, tally);
  if (!generated) pass.complete(chosen);
  return checkpoint::part{tally.graphs(), tally.bytes()};
}

}  // namespace

checkpoint::part compute_part(const run_request& chosen, int k, int m, int threads, input_pass& pass) {
  if (chosen.what == command::energy) return energy_part(chosen, k, m, threads, pass);
  checkpoint::part out;
  std::vector<input_graph> batch;
  std::vector<std::uint64_t> places;
  constexpr std::size_t batch_size = 8192;
  const bool generated = chosen.geng_order > 0;
  std::optional<graph_input> own;
  graph_input& input = part_input(chosen, k, m, pass, own);
  input_graph g;
  for (std::uint64_t place = 0; input.next(g); ++place) {
    if (!generated && place % static_cast<std::uint64_t>(m) != static_cast<std::uint64_t>(k)) continue;
    batch.push_back(g);
    places.push_back(generated ? 0 : place);
    if (batch.size() == batch_size) {
      add_batch(chosen, batch, places, threads, out);
      batch.clear();
      places.clear();
    }
  }
  add_batch(chosen, batch, places, threads, out);
  if (!generated) pass.complete(chosen);
  return out;
}

}  // namespace spectral::search
