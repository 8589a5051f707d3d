#include "program/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "cluster/cluster_session.h"
#include "commands/cospectral.h"
#include "commands/cospectral_table.h"
#include "commands/table_answers.h"
#include "error.h"
#include "parts/checkpoint.h"
#include "program/options.h"
#include "program/printers.h"
#include "split/run_in_parts.h"

namespace spectral::search {

namespace {

constexpr const char* program = "spectral_search";

// The exit status of a run that did everything but left graphs out, as
// the distance tools end when they skip graphs.
constexpr int status_graphs_skipped = 3;

void warn_not_connected(const input_graph& g) {
  const std::string where =
      "graph " + std::to_string(g.number) + (g.line > 0 ? " (line " + std::to_string(g.line) + ")" : std::string());
  std::fprintf(stderr, "%s: %s: not connected, so it has no distance matrix; skipped\n", program, where.c_str());
}

// The closing count of the graphs D, DL and DQ skipped; the exit status.
int report_not_connected(long long skipped) {
  if (skipped == 0) return 0;
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %lld graph%s not connected skipped in all (D, DL and DQ take connected graphs only)\n",
               program, skipped, skipped == 1 ? "" : "s");
  return status_graphs_skipped;
}

// One process reading the whole input in one pass: the least memory, and
// the path every split run is tested against.  Returns the exit status.
int dispatch(const options& chosen) {
  graph_input input(chosen.input, chosen.format);
  result_output out;
  answer_printers printers(out, chosen.names);
  // --connected leaves such graphs out of every matrix silently; without
  // it, a single distance matrix skips each with a warning (a table skips
  // them for its distance rows only).
  if (chosen.connected_only) {
    input.leave_out_disconnected(nullptr);
  } else if (chosen.table.empty() && needs_connected(chosen.matrix)) {
    input.leave_out_disconnected(warn_not_connected);
  }
  long long skipped = 0;
  switch (chosen.what) {
    case command::cospectral:
      if (chosen.table.empty()) {
        find_cospectral(chosen, input, chosen.threads, printers.cospectral);
      } else {
        skipped = cospectral_table(chosen, input, chosen.threads, warn_not_connected, printers.table);
      }
      break;
    case command::below:
    case command::nearest:
    case command::neighbours:
    case command::histogram:
      answer_in_one_pass(chosen, input, chosen.threads, printers.sinks());
      break;
  }
  out.close();
  if (!chosen.connected_only) skipped += input.disconnected_graphs();
  return report_not_connected(skipped);
}

// The spill directory is the rank's TMPDIR, its local disk on a cluster.
split_settings settings_for(part_observer* observer) {
  split_settings settings;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') settings.spill_dir = tmp;
  settings.observer = observer;
  return settings;
}

// merge DIR...: the run recorded in the first checkpoint, with this command
// line's threads and directories.
options merged_run(const options& chosen) {
  const std::vector<std::string> words = checkpoint::command_words(checkpoint::read_description(chosen.merge_dirs[0]));
  std::vector<const char*> argv = {program};
  for (const std::string& w : words) argv.push_back(w.c_str());
  options merged;
  try {
    merged = parse_options(static_cast<int>(argv.size()), argv.data());
  } catch (const error& refused) {
    throw error::failure(std::string("a checkpoint whose run cannot be read: ") + refused.what());
  }
  merged.threads = chosen.threads;
  merged.merge_dirs = chosen.merge_dirs;
  return merged;
}

// The command line carried out; returns the exit status, throws for any
// failure.
int run_command_line(int argc, const char* const* argv, const cluster& ranks, part_observer* observer) {
  options chosen = parse_options(argc, argv);
  if (chosen.help) {
    if (!ranks.is_root()) return 0;
    std::fputs(usage_text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (ranks.size() > 1 || split_run(chosen)) {
    if (!chosen.merge_dirs.empty()) chosen = merged_run(chosen);
    result_output out(ranks.is_root());
    answer_printers printers(out, chosen.names);
    run_split(chosen, ranks, settings_for(observer), printers.sinks());
    out.close();
    return 0;
  }
  return dispatch(chosen);
}

// The one place a failure becomes a message and an exit status: 1 for a
// command line that cannot be used, 2 for everything else.
int ended_by(const error& failure, const cluster_session& session) {
  const cluster& ranks = session.ranks();
  if (failure.kind() == error_kind::usage) {
    // Every rank reads the same command line and refuses it alike: one
    // message is enough, and no rank is left waiting for another.
    if (!ranks.is_root()) return exit_status_for(failure);
    const int status = report_error(program, failure);
    std::fprintf(stderr, "try '%s --help'\n", program);
    return status;
  }
  const int status = report_error(program, failure);
  // A rank that fails alone would leave the others waiting for it.
  if (ranks.size() > 1) session.abort(status);
  return status;
}

}  // namespace

int run(int argc, const char* const* argv) { return run(argc, argv, nullptr); }

int run(int argc, const char* const* argv, part_observer* observer) {
  const cluster_session session;
  try {
    return run_command_line(argc, argv, session.ranks(), observer);
  } catch (const error& failure) {
    return ended_by(failure, session);
  } catch (const std::bad_alloc&) {
    return ended_by(error::failure("out of memory"), session);
  } catch (const std::exception& failure) {
    // Failures of other types: the standard library's, MPI's, a checkpoint's.
    return ended_by(error::failure(failure.what()), session);
  }
}

}  // namespace spectral::search
