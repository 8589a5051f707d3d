#include "split/run_in_parts.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "byte_layout.h"
#include "commands/cospectral_generated.h"
#include "error.h"
#include "file_io.h"
#include "parts/checkpoint.h"
#include "parts/part_compute.h"
#include "parts/part_records.h"
#include "parts/spill_buckets.h"
#include "split/below_by_edges.h"
#include "split/pairs_by_meetings.h"
#include "split/below_by_projection.h"
#include "split/below_by_screened_edges.h"
#include "split/cospectral.h"
#include "split/energies.h"
#include "split/far_answers.h"
#include "split/histogram.h"
#include "split/neighbours.h"
#include "split/pairs_on_every_rank.h"

namespace spectral::search {

namespace {

// The directory of dirs holding part k of m, or "" when none does.
std::string holder(const std::vector<std::string>& dirs, int k, int m) {
  for (const std::string& dir : dirs) {
    if (checkpoint::has_part(dir, k, m)) return dir;
  }
  return "";
}

// merge's checks before any part is read: every directory of the same run,
// every part there once.
void check_complete(const std::vector<std::string>& dirs, const std::string& description, int m) {
  std::map<int, std::string> seen;
  for (const std::string& dir : dirs) {
    if (checkpoint::read_description(dir) != description) {
      throw error::failure("\"" + dir + "\" and \"" + dirs[0] + "\" hold parts of different runs");
    }
    for (const auto& [k, parts] : checkpoint::parts_in(dir)) {
      if (parts != m) continue;  // not of this run: its description would differ
      const auto [at, fresh] = seen.emplace(k, dir);
      if (!fresh) {
        throw error::failure("part " + std::to_string(k) + " of " + std::to_string(m) + " is both in \"" +
                                           at->second + "\" and in \"" + dir + "\"");
      }
    }
  }
  std::string missing;
  int count = 0;
  for (int k = 0; k < m; ++k) {
    if (seen.count(k) != 0) continue;
    if (++count <= 10) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
  }
  if (count > 0) {
    throw error::failure(std::to_string(count) + " of the " + std::to_string(m) +
                                       " parts are not finished (part " + missing + (count > 10 ? ", ..." : "") +
                                       "): run them with --part first");
  }
}

// The parts of m that dirs hold already, ascending, on every rank: rank 0
// looks, so that a checkpoint on shared storage is listed once, not once
// per rank, and tells the others each part's number as a little-endian
// uint64, back to back.
std::vector<int> finished_parts(const std::vector<std::string>& dirs, int m, const cluster& ranks) {
  spectral::layout::bytes found;
  if (ranks.is_root()) {
    for (int k = 0; k < m; ++k) {
      if (!holder(dirs, k, m).empty()) spectral::layout::append_uint64(found, static_cast<std::uint64_t>(k));
    }
  }
  if (ranks.size() > 1) found = ranks.all_gather(found)[0];
  std::vector<int> parts;
  for (std::size_t at = 0; at + 8 <= found.size(); at += 8) {
    parts.push_back(static_cast<int>(spectral::layout::get_uint64(found.data() + at)));
  }
  return parts;
}

// Whether every rank's parts together fit in half of --memory, the half a
// rank holds its parts in: then a split that may send any rank all the
// spectra (an edge class, a slice of a projection, or all of them) stays
// within it.
bool fits_one_rank(const run_request& chosen, const std::vector<int>& mine, const std::function<std::uint64_t(int)>& size,
                   const cluster& ranks) {
  std::uint64_t bytes = 0;
  for (const int k : mine) bytes += size(k);
  return sum_over_ranks(ranks, {bytes})[0] <= chosen.memory_bytes / 2;
}

void barrier(const cluster& ranks) {
  if (ranks.size() > 1) ranks.all_gather({});
}

// Where the parts of a run are: the checkpoint directories that hold them
// (finished before, or recorded as computed), else this rank's spill
// buckets.
class part_store {
 public:
  part_store(std::vector<std::string> dirs, std::string description, int m, const run_request& chosen,
             const split_settings& settings)
      : dirs_(std::move(dirs)),
        description_(std::move(description)),
        m_(m),
        held_(static_cast<std::size_t>(m), chosen.memory_bytes / 2, settings.spill_dir, "parts") {}

  const std::vector<std::string>& dirs() const { return dirs_; }
  const std::string& description() const { return description_; }
  int parts() const { return m_; }
  void hold(int k, const checkpoint::part& part) {
    held_.add(static_cast<std::size_t>(k), part.records.data(), part.records.size());
  }
  // Part k's records, given up where held (take) or kept (copy).
  byte_buffer take(int k) { return read(k, true); }
  byte_buffer copy(int k) { return read(k, false); }
  std::uint64_t size_of(int k) const {
    const std::string dir = holder(dirs_, k, m_);
    if (dir.empty()) return held_.size_of(static_cast<std::size_t>(k));
    return files::existing_file_size(checkpoint::part_path(dir, k, m_).c_str());
  }

 private:
  byte_buffer read(int k, bool give_up) {
    const std::string dir = holder(dirs_, k, m_);
    if (!dir.empty()) return checkpoint::read_part(dir, description_, k, m_).records;
    return give_up ? held_.take(static_cast<std::size_t>(k)) : held_.copy(static_cast<std::size_t>(k));
  }

  std::vector<std::string> dirs_;
  std::string description_;
  int m_;
  spill_buckets held_;
};

// The checkpoint directories of the run and its description (none for a
// run without a checkpoint), the command line's splits checked.
std::pair<std::vector<std::string>, std::string> plan_run(run_request& chosen, const cluster& ranks) {
  if (!chosen.merge_dirs.empty()) {
    const std::string description = checkpoint::read_description(chosen.merge_dirs[0]);
    if (ranks.is_root()) check_complete(chosen.merge_dirs, description, chosen.parts);
    return {chosen.merge_dirs, description};
  }
  if (ranks.size() > 1 && chosen.geng_order == 0 && chosen.input == "-") {
    throw error::usage("under mpirun the graphs come from a file or --geng, not standard input");
  }
  if (chosen.part >= 0 && ranks.size() > 1) throw error::usage("--part runs one part in one process, not under mpirun");
  if (chosen.parts == 0) chosen.parts = ranks.size();
  if (chosen.checkpoint.empty()) return {};
  const std::string description = checkpoint::describe_run(chosen);
  if (ranks.is_root()) checkpoint::claim(chosen.checkpoint, description);
  return {{chosen.checkpoint}, description};
}

// The parts already finished: of --part, that one if it is; else all the
// directories hold.
std::vector<int> finished_before(const run_request& chosen, const part_store& store, const cluster& ranks) {
  const int m = store.parts();
  std::vector<int> finished;
  if (chosen.part >= 0) {
    if (!holder(store.dirs(), chosen.part, m).empty()) finished.push_back(chosen.part);
  } else {
    finished = finished_parts(store.dirs(), m, ranks);
  }
  if (!chosen.merge_dirs.empty() && finished.size() != static_cast<std::size_t>(m)) {
    throw error::failure("a part went missing during merge");
  }
  if (!store.dirs().empty() && chosen.merge_dirs.empty() && chosen.part < 0 && ranks.is_root()) {
    std::fprintf(stderr, "spectral_search: parts already finished: %zu of %d\n", finished.size(), m);
  }
  return finished;
}

// Computes the parts not finished, handed out as ranks become free, into
// the checkpoint or the store; returns those this rank computed.  Every
// part is computed before any exchange, so that the ranks wait for each
// other once rather than at each part.
std::vector<int> compute_parts(const run_request& chosen, const std::vector<int>& finished, part_store& store,
                               const cluster& ranks, const split_settings& settings, input_pass& pass) {
  const int m = store.parts();
  const std::vector<std::string>& dirs = store.dirs();
  std::vector<int> waiting;
  for (int k = chosen.part >= 0 ? chosen.part : 0; k < (chosen.part >= 0 ? chosen.part + 1 : m); ++k) {
    if (!std::binary_search(finished.begin(), finished.end(), k)) waiting.push_back(k);
  }
  std::vector<int> computed;
  // One rank's count is all there is to show (rank 0 alone has a board).
  if (chosen.progress != nullptr && ranks.size() == 1) chosen.progress->set_parts_total(waiting.size());
  const std::unique_ptr<shared_counter> tickets = ranks.make_counter();
  for (std::uint64_t ticket; (ticket = tickets->next()) < waiting.size();) {
    const int k = waiting[ticket];
    if (computed.empty() && settings.observer != nullptr) settings.observer->before_first_part(ranks.rank());
    const checkpoint::part part = compute_part(chosen, k, m, chosen.threads, pass);
    computed.push_back(k);
    if (chosen.progress != nullptr) chosen.progress->part_done();
    if (dirs.empty()) {
      store.hold(k, part);
      if (settings.observer != nullptr) settings.observer->after_part_held(ranks.rank(), static_cast<int>(computed.size()));
      continue;
    }
    checkpoint::write_part(dirs[0], store.description(), k, m, part);
    if (settings.observer != nullptr) {
      settings.observer->after_part_recorded(ranks.rank(), static_cast<int>(computed.size()));
    }
  }
  return computed;
}

// The parts this rank answers from: those it computed, which it holds,
// and a turn of those finished before (read from the checkpoint, by any
// rank alike).  What follows depends only on the union over the ranks.
std::vector<int> parts_answered(std::vector<int> computed, const std::vector<int>& finished, const cluster& ranks) {
  for (std::size_t j = static_cast<std::size_t>(ranks.rank()); j < finished.size();
       j += static_cast<std::size_t>(ranks.size())) {
    computed.push_back(finished[j]);
  }
  std::sort(computed.begin(), computed.end());
  return computed;
}

// Every part computed, the ranks answer the command together.
void answer_command(const run_request& chosen, const std::vector<int>& mine, part_store& store, const cluster& ranks,
                    const split_settings& settings, const answer_sinks& sinks) {
  const std::function<byte_buffer(int)> copy = [&](int k) { return store.copy(k); };
  if (needs_polynomials(chosen.what)) {
    // Part by part, so that a rank holds one part and its share of the
    // keys, spilled to disk beyond --memory: as many rounds as the rank
    // with the most parts has.
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(ranks.size()), 0);
    counts[static_cast<std::size_t>(ranks.rank())] = mine.size();
    counts = sum_over_ranks(ranks, counts);
    const std::size_t rounds = static_cast<std::size_t>(*std::max_element(counts.begin(), counts.end()));
    split_cospectral(chosen, rounds, [&](std::size_t i) { return i < mine.size() ? store.take(mine[i]) : byte_buffer(); },
                     ranks, settings.spill_dir, sinks.cospectral);
  } else if (chosen.what == command::energy) {
    // Each part is its tally already: merged, never a record per graph.
    split_energies(chosen, mine, [&](int k) { return store.take(k); }, ranks, sinks.energies);
  } else if (chosen.what == command::histogram) {
    // Each pair once wherever it is counted: by parts, always.
    split_histogram(chosen, mine, copy, ranks, sinks.histogram);
  } else if (chosen.what == command::below) {
    // By edge class, else by projection, each while the busiest rank's
    // share fits in half of --memory; else two parts at a time.
    // A listing's pairs go through runs on the spill disk.
    const listing_spill spill{settings.spill_dir, settings.observer};
    if (below_by_edges(chosen) && split_below_by_edges(chosen, mine, copy, ranks, spill, sinks.pairs)) return;
    if (split_below_by_projection(chosen, mine, copy, ranks, spill, sinks.pairs)) return;
    split_pairs_by_blocks(chosen, mine, copy, ranks, spill, sinks.pairs);
  } else if (far_command(chosen.what)) {
    // One table of every part on every rank while the spectra fit in
    // what a rank may hold, else two parts at a time; a listing's pairs go
    // through runs on the spill disk.
    const bool whole = fits_one_rank(chosen, mine, [&](int k) { return store.size_of(k); }, ranks);
    split_far_pairs(chosen, mine, copy, whole, ranks, {settings.spill_dir, settings.observer}, sinks.pairs);
  } else if (!fits_one_rank(chosen, mine, [&](int k) { return store.size_of(k); }, ranks)) {
    // Spectra that together outgrow what a rank may hold: two parts at a
    // time.  (Within it, every rank searching one table of all is the
    // faster way: a meeting searches a tree of two parts.)
    if (chosen.what == command::neighbours) {
      split_neighbours(chosen, mine, copy, ranks, sinks.neighbours);
    } else {
      split_pairs_by_blocks(chosen, mine, copy, ranks, {settings.spill_dir, settings.observer}, sinks.pairs);
    }
  } else {
    std::vector<byte_buffer> parts;
    for (const int k : mine) parts.push_back(store.take(k));
    split_pair_command(chosen, std::move(parts), ranks, sinks);
  }
}

}  // namespace

void run_split(run_request chosen, const cluster& ranks, const split_settings& settings, const answer_sinks& sinks) {
  if (cospectral_in_memory(chosen, ranks)) {
    find_cospectral_generated(chosen, {chosen.geng_order, chosen.connected_only}, chosen.threads, sinks.cospectral);
    return;
  }
  auto [dirs, description] = plan_run(chosen, ranks);
  barrier(ranks);
  input_pass own_pass;
  input_pass& pass = settings.input != nullptr ? *settings.input : own_pass;
  // Without parts to keep, below by edge class from screened spectra
  // spares half the graphs their x87 spectrum (below_by_screened_edges.h).
  if (below_by_screened_edges(chosen, ranks) &&
      split_below_by_screened_edges(chosen, ranks, pass, {settings.spill_dir, settings.observer}, sinks.pairs)) {
    return;
  }
  part_store store(std::move(dirs), std::move(description), chosen.parts, chosen, settings);
  const std::vector<int> finished = finished_before(chosen, store, ranks);
  std::vector<int> computed = compute_parts(chosen, finished, store, ranks, settings, pass);
  if (chosen.part >= 0) {
    std::fprintf(stderr, "spectral_search: part %d of %d %s \"%s\"\n", chosen.part, chosen.parts,
                 finished.empty() ? "finished in" : "was already finished in", chosen.checkpoint.c_str());
    return;
  }
  // The histogram names its input: for nauty-geng, the generator.
  if (chosen.geng_order > 0) chosen.input = "nauty-geng " + std::to_string(chosen.geng_order);
  answer_command(chosen, parts_answered(std::move(computed), finished, ranks), store, ranks, settings, sinks);
}

}  // namespace spectral::search
