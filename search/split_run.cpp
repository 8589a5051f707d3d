#include "split_run.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "checkpoint.h"
#include "part_compute.h"
#include "spill_buckets.h"
#include "split_below.h"
#include "split_cospectral.h"
#include "split_pairs.h"

namespace spectral_search {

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
      throw checkpoint::checkpoint_error("\"" + dir + "\" and \"" + dirs[0] + "\" hold parts of different runs");
    }
    for (const auto& [k, parts] : checkpoint::parts_in(dir)) {
      if (parts != m) continue;  // not of this run: its description would differ
      const auto [at, fresh] = seen.emplace(k, dir);
      if (!fresh) {
        throw checkpoint::checkpoint_error("part " + std::to_string(k) + " of " + std::to_string(m) + " is both in \"" +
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
    throw checkpoint::checkpoint_error(std::to_string(count) + " of the " + std::to_string(m) +
                                       " parts are not finished (part " + missing + (count > 10 ? ", ..." : "") +
                                       "): run them with --part first");
  }
}

void barrier(const cluster& ranks) {
  if (ranks.size() > 1) ranks.all_gather({});
}

}  // namespace

void run_split(options chosen, const cluster& ranks, const split_settings& settings, result_output& out) {
  const bool merging = !chosen.merge_dirs.empty();
  std::vector<std::string> dirs;
  std::string description;
  if (merging) {
    dirs = chosen.merge_dirs;
    const int threads = chosen.threads;
    description = checkpoint::read_description(dirs[0]);
    chosen = checkpoint::options_of(description);
    chosen.threads = threads;
    if (ranks.is_root()) check_complete(dirs, description, chosen.parts);
  } else {
    if (ranks.size() > 1 && chosen.geng_order == 0 && chosen.input == "-") {
      throw usage_error("under mpirun the graphs come from a file or --geng, not standard input");
    }
    if (chosen.part >= 0 && ranks.size() > 1) throw usage_error("--part runs one part in one process, not under mpirun");
    if (chosen.parts == 0) chosen.parts = ranks.size();
    if (!chosen.checkpoint.empty()) {
      dirs = {chosen.checkpoint};
      description = checkpoint::describe_run(chosen);
      if (ranks.is_root()) checkpoint::claim(chosen.checkpoint, description);
    }
  }
  barrier(ranks);

  const int m = chosen.parts;
  // This rank's parts: k = rank, rank + P, ... (or the one --part names).
  std::vector<int> owned;
  for (int k = chosen.part >= 0 ? chosen.part : ranks.rank(); k < m; k += chosen.part >= 0 ? m : ranks.size()) {
    owned.push_back(k);
  }
  std::uint64_t finished_before = 0;
  for (const int k : owned) finished_before += holder(dirs, k, m).empty() ? 0 : 1;
  if (merging && finished_before != owned.size()) throw checkpoint::checkpoint_error("a part went missing during merge");
  if (!dirs.empty() && !merging && chosen.part < 0) {
    const std::uint64_t before = sum_over_ranks(ranks, {finished_before})[0];
    if (ranks.is_root()) {
      std::fprintf(stderr, "spectral_search: parts already finished: %llu of %d\n",
                   static_cast<unsigned long long>(before), m);
    }
  }

  // Every part of this rank is computed before any exchange, so that the
  // ranks wait for each other once rather than at each part.  Parts go to
  // the checkpoint, or are held (spilled to disk beyond half of --memory).
  spill_buckets held(owned.size(), chosen.memory_bytes / 2, settings.spill_dir, "parts");
  int recorded = 0;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    const int k = owned[i];
    if (!holder(dirs, k, m).empty()) continue;
    const checkpoint::part computed = compute_part(chosen, k, m, chosen.threads);
    if (dirs.empty()) {
      held.add(i, computed.records.data(), computed.records.size());
      continue;
    }
    checkpoint::write_part(dirs[0], description, k, m, computed);
    const bool doomed = settings.kill_rank < 0 || settings.kill_rank == ranks.rank();
    if (++recorded == settings.kill_after_parts && doomed) std::raise(SIGKILL);
  }
  if (chosen.part >= 0) {
    std::fprintf(stderr, "spectral_search: part %d of %d %s \"%s\"\n", chosen.part, m,
                 finished_before > 0 ? "was already finished in" : "finished in", chosen.checkpoint.c_str());
    return;
  }
  // The records of this rank's i-th part.
  const auto take = [&](std::size_t i) -> byte_buffer {
    const int k = owned[i];
    const std::string dir = holder(dirs, k, m);
    return dir.empty() ? held.take(i) : checkpoint::read_part(dir, description, k, m).records;
  };

  // The histogram names its input: for nauty-geng, the generator.
  if (chosen.geng_order > 0) chosen.input = "nauty-geng " + std::to_string(chosen.geng_order);
  if (needs_polynomials(chosen.what)) {
    // Part by part, so that a rank holds one part and its share of the
    // keys, spilled to disk beyond --memory.
    const std::size_t rounds = (static_cast<std::size_t>(m) + static_cast<std::size_t>(ranks.size()) - 1) /
                               static_cast<std::size_t>(ranks.size());
    split_cospectral(chosen, rounds, [&](std::size_t i) { return i < owned.size() ? take(i) : byte_buffer(); }, ranks,
                     settings.spill_dir, out);
  } else {
    std::vector<byte_buffer> mine;
    for (std::size_t i = 0; i < owned.size(); ++i) mine.push_back(take(i));
    if (below_by_edges(chosen) && split_below_by_edges(chosen, mine, ranks, out)) return;
    split_pair_command(chosen, std::move(mine), ranks, out);
  }
}

}  // namespace spectral_search
