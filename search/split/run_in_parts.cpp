#include "split/run_in_parts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "parts/checkpoint.h"
#include "parts/part_compute.h"
#include "parts/part_records.h"
#include "parts/spill_buckets.h"
#include "split/below_by_edges.h"
#include "split/pairs_by_meetings.h"
#include "split/below_by_projection.h"
#include "split/cospectral.h"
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
      throw spectral::error::failure("\"" + dir + "\" and \"" + dirs[0] + "\" hold parts of different runs");
    }
    for (const auto& [k, parts] : checkpoint::parts_in(dir)) {
      if (parts != m) continue;  // not of this run: its description would differ
      const auto [at, fresh] = seen.emplace(k, dir);
      if (!fresh) {
        throw spectral::error::failure("part " + std::to_string(k) + " of " + std::to_string(m) + " is both in \"" +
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
    throw spectral::error::failure(std::to_string(count) + " of the " + std::to_string(m) +
                                   " parts are not finished (part " + missing + (count > 10 ? ", ..." : "") +
                                   "): run them with --part first");
  }
}

// The parts of m that dirs hold already, ascending, on every rank: rank 0
// looks, so that a checkpoint on shared storage is listed once, not once
// per rank.
std::vector<int> finished_parts(const std::vector<std::string>& dirs, int m, const cluster& ranks) {
  byte_buffer found;
  if (ranks.is_root()) {
    for (int k = 0; k < m; ++k) {
      if (holder(dirs, k, m).empty()) continue;
      found.resize(found.size() + 8);
      records::put_u64(found.data() + found.size() - 8, static_cast<std::uint64_t>(k));
    }
  }
  if (ranks.size() > 1) found = ranks.all_gather(found)[0];
  std::vector<int> parts;
  for (std::size_t at = 0; at + 8 <= found.size(); at += 8) parts.push_back(static_cast<int>(records::get_u64(found.data() + at)));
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

}  // namespace

void run_split(run_request chosen, const cluster& ranks, const split_settings& settings, result_output& out,
               cospectral_sink& cospectral_out) {
  const bool merging = !chosen.merge_dirs.empty();
  std::vector<std::string> dirs;
  std::string description;
  if (merging) {
    dirs = chosen.merge_dirs;
    description = checkpoint::read_description(dirs[0]);
    if (ranks.is_root()) check_complete(dirs, description, chosen.parts);
  } else {
    if (ranks.size() > 1 && chosen.geng_order == 0 && chosen.input == "-") {
      throw error::usage("under mpirun the graphs come from a file or --geng, not standard input");
    }
    if (chosen.part >= 0 && ranks.size() > 1) throw error::usage("--part runs one part in one process, not under mpirun");
    if (chosen.parts == 0) chosen.parts = ranks.size();
    if (!chosen.checkpoint.empty()) {
      dirs = {chosen.checkpoint};
      description = checkpoint::describe_run(chosen);
      if (ranks.is_root()) checkpoint::claim(chosen.checkpoint, description);
    }
  }
  barrier(ranks);

  const int m = chosen.parts;
  std::vector<int> finished;
  if (chosen.part >= 0) {
    if (!holder(dirs, chosen.part, m).empty()) finished.push_back(chosen.part);
  } else {
    finished = finished_parts(dirs, m, ranks);
  }
  if (merging && finished.size() != static_cast<std::size_t>(m)) {
    throw spectral::error::failure("a part went missing during merge");
  }
  if (!dirs.empty() && !merging && chosen.part < 0 && ranks.is_root()) {
    std::fprintf(stderr, "spectral_search: parts already finished: %zu of %d\n", finished.size(), m);
  }
  // The parts to compute, in the order they are handed out.
  std::vector<int> waiting;
  for (int k = chosen.part >= 0 ? chosen.part : 0; k < (chosen.part >= 0 ? chosen.part + 1 : m); ++k) {
    if (!std::binary_search(finished.begin(), finished.end(), k)) waiting.push_back(k);
  }

  // Every part is computed before any exchange, so that the ranks wait for
  // each other once rather than at each part.  Parts go to the checkpoint,
  // or are held (spilled to disk beyond half of --memory) by part number.
  spill_buckets held(static_cast<std::size_t>(m), chosen.memory_bytes / 2, settings.spill_dir, "parts");
  std::vector<int> computed;
  {
    const std::unique_ptr<shared_counter> tickets = ranks.make_counter();
    for (std::uint64_t ticket; (ticket = tickets->next()) < waiting.size();) {
      const int k = waiting[ticket];
      if (computed.empty() && settings.observer != nullptr) settings.observer->before_first_part(ranks.rank());
      const checkpoint::part part = compute_part(chosen, k, m, chosen.threads);
      computed.push_back(k);
      if (dirs.empty()) {
        held.add(static_cast<std::size_t>(k), part.records.data(), part.records.size());
        continue;
      }
      checkpoint::write_part(dirs[0], description, k, m, part);
      if (settings.observer != nullptr) {
        settings.observer->after_part_recorded(ranks.rank(), static_cast<int>(computed.size()));
      }
    }
  }
  if (chosen.part >= 0) {
    std::fprintf(stderr, "spectral_search: part %d of %d %s \"%s\"\n", chosen.part, m,
                 finished.empty() ? "finished in" : "was already finished in", chosen.checkpoint.c_str());
    return;
  }
  // The parts this rank answers from: those it computed, which it holds,
  // and a turn of those finished before (read from the checkpoint, by any
  // rank alike).  What follows depends only on the union over the ranks.
  std::vector<int> mine = computed;
  for (std::size_t j = static_cast<std::size_t>(ranks.rank()); j < finished.size();
       j += static_cast<std::size_t>(ranks.size())) {
    mine.push_back(finished[j]);
  }
  std::sort(mine.begin(), mine.end());
  const auto take = [&](int k) -> byte_buffer {
    const std::string dir = holder(dirs, k, m);
    return dir.empty() ? held.take(static_cast<std::size_t>(k)) : checkpoint::read_part(dir, description, k, m).records;
  };
  const auto part_size = [&](int k) -> std::uint64_t {
    const std::string dir = holder(dirs, k, m);
    if (dir.empty()) return held.size_of(static_cast<std::size_t>(k));
    struct stat info;
    return ::stat(checkpoint::part_path(dir, k, m).c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  };
  const auto copy = [&](int k) -> byte_buffer {
    const std::string dir = holder(dirs, k, m);
    return dir.empty() ? held.copy(static_cast<std::size_t>(k)) : checkpoint::read_part(dir, description, k, m).records;
  };

  // The histogram names its input: for nauty-geng, the generator.
  if (chosen.geng_order > 0) chosen.input = "nauty-geng " + std::to_string(chosen.geng_order);
  if (needs_polynomials(chosen.what)) {
    // Part by part, so that a rank holds one part and its share of the
    // keys, spilled to disk beyond --memory: as many rounds as the rank
    // with the most parts has.
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(ranks.size()), 0);
    counts[static_cast<std::size_t>(ranks.rank())] = mine.size();
    counts = sum_over_ranks(ranks, counts);
    const std::size_t rounds = static_cast<std::size_t>(*std::max_element(counts.begin(), counts.end()));
    split_cospectral(chosen, rounds, [&](std::size_t i) { return i < mine.size() ? take(mine[i]) : byte_buffer(); },
                     ranks, settings.spill_dir, cospectral_out);
  } else if (chosen.what == command::histogram) {
    // Each pair once wherever it is counted: by parts, always.
    split_histogram(chosen, mine, copy, ranks, out);
  } else if (chosen.what == command::below) {
    // By edge class, else by projection, each while the busiest rank's
    // share fits in half of --memory; else two parts at a time.
    if (below_by_edges(chosen) && split_below_by_edges(chosen, mine, copy, ranks, out)) return;
    if (split_below_by_projection(chosen, mine, copy, ranks, out)) return;
    split_pairs_by_blocks(chosen, mine, copy, ranks, out);
  } else if (!fits_one_rank(chosen, mine, part_size, ranks)) {
    // Spectra that together outgrow what a rank may hold: two parts at a
    // time.  (Within it, every rank searching one table of all is the
    // faster way: a meeting searches a tree of two parts.)
    if (chosen.what == command::neighbours) {
      split_neighbours(chosen, mine, copy, ranks, out);
    } else {
      split_pairs_by_blocks(chosen, mine, copy, ranks, out);
    }
  } else {
    std::vector<byte_buffer> parts;
    for (const int k : mine) parts.push_back(take(k));
    split_pair_command(chosen, std::move(parts), ranks, out);
  }
}

}  // namespace spectral::search
