#include "program/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "cluster/cluster.h"
#include "cluster/cluster_session.h"
#include "commands/cospectral.h"
#include "commands/energies.h"
#include "commands/far_answers.h"
#include "commands/cospectral_table.h"
#include "commands/cospectral_generated_table.h"
#include "commands/switching_classes.h"
#include "commands/table_answers.h"
#include "error.h"
#include "interrupt_cleanup.h"
#include "parts/checkpoint.h"
#include "parts/class_checkpoint.h"
#include "program_arguments.h"
#include "program/options.h"
#include "program/per_graph_answers.h"
#include "program/print_switchings.h"
#include "program/printers.h"
#include "program/answer_rows.h"
#include "program/run_progress.h"
#include "program/structured_output.h"
#include "split/run_in_parts.h"

namespace spectral::search {

namespace {

constexpr const char* program = "spectral_search";

// The warnings about what the input held, after the answers.
void warn_about(const input_checks& checks, command what) {
  const std::vector<std::string> said = checks.warnings(what != command::cospectral);
  if (said.empty()) return;
  std::fflush(stdout);
  for (const std::string& line : said) std::fprintf(stderr, "%s: %s\n", program, line.c_str());
}

// What a split run's input holds, for its warnings and the copies its
// classes name, said once, by rank 0: from the pass its parts read the
// file through (parts/input_pass.h), made here when it computed none (the
// parts were computed on other ranks, or finished before).  Graphs from
// nauty-geng are of one order, distinct and numbered in turn.
void complete_split_input(const run_request& chosen, const cluster& ranks, input_pass& pass) {
  if (ranks.is_root() && chosen.geng_order == 0) pass.complete(chosen);
}

// The classes of cospectral --list name the copies the input left out, so
// a split run reads its input before its answers are written (merge too,
// for this alone); every other run reads it after, for the warnings.
bool scan_before(const run_request& chosen) { return chosen.what == command::cospectral && chosen.list; }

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

// The answers as rows when --format asks for them (none for text).
void make_rows(const options& chosen, result_output& out, std::optional<structured_output>& rows) {
  if (chosen.results_format == output_format::text) return;
  rows.emplace(out, chosen.results_format, command_name(chosen.what), matrix_text(chosen), chosen.summary);
  rows->expect(rows_of(chosen));
}

// What is computed is shown no more, then the rows ended, before the
// answers' last bytes and any message.
void end_answers(const options& chosen, std::optional<structured_output>& rows) {
  if (chosen.progress != nullptr) chosen.progress->stop();
  if (rows) rows->finish();
}

// One process reading the whole input in one pass: the least memory, and
// the path every split run is tested against.  Returns the exit status.
int dispatch(const options& chosen) {
  graph_input input(chosen.input, chosen.format);
  if (chosen.keep_copies) input.keep_copies();
  input.use_threads(chosen.threads);
  input.count_into(chosen.progress);
  result_output out(true, chosen.output);
  std::optional<structured_output> rows;
  make_rows(chosen, out, rows);
  answer_printers printers(out, chosen, rows ? &*rows : nullptr);
  printers.cospectral.name_copies(&input.copies());
  printers.table.name_copies(&input.copies());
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
      if (chosen.explain) {
        switching_printer switchings(chosen.names, out, rows ? &*rows : nullptr);
        explain_cospectral(chosen, input, chosen.threads, switchings);
      } else if (chosen.table.empty()) {
        find_cospectral(chosen, input, chosen.threads, printers.cospectral);
      } else {
        skipped = cospectral_table(chosen, input, chosen.threads, warn_not_connected, printers.table);
      }
      break;
    case command::below:
    case command::nearest:
    case command::neighbours:
    case command::histogram:
      answer_in_one_pass(chosen, input, chosen.threads, chosen.memory_bytes, printers.sinks());
      break;
    case command::above:
    case command::farthest:
    case command::between:
      answer_far_in_one_pass(chosen, input, chosen.threads, chosen.memory_bytes, printers.pairs);
      break;
    case command::energy:
      answer_energies(chosen, input, chosen.threads, printers.energies);
      break;
    case command::polynomial:
    case command::mates:
    case command::closest:
      break;
  }
  end_answers(chosen, rows);
  out.close();
  warn_about(input.checks(), chosen.what);
  if (!chosen.connected_only) skipped += input.disconnected_graphs();
  return report_not_connected(skipped);
}

// The spill directory is --spill, else the rank's TMPDIR, its local disk
// on a cluster.  (Open MPI keeps its session directory in TMPDIR too: a
// --spill elsewhere keeps a full spill disk from stopping mpirun itself.)
split_settings settings_for(const options& chosen, part_observer* observer, input_pass& pass) {
  split_settings settings;
  if (!chosen.spill.empty()) {
    settings.spill_dir = chosen.spill;
  } else if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    settings.spill_dir = tmp;
  }
  settings.observer = observer;
  settings.input = &pass;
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
  merged.output = chosen.output;
  merged.spill = chosen.spill;
  merged.results_format = chosen.results_format;
  merged.summary = chosen.summary;
  merged.progress_forced = chosen.progress_forced;
  merged.quiet = chosen.quiet;
  check_output_format(merged);
  return merged;
}

// cospectral over a list of matrices of --geng's graphs: in one process,
// edge class by edge class, each finished class kept in --checkpoint DIR
// (parts/class_checkpoint.h).
bool generated_table(const run_request& chosen) {
  return chosen.what == command::cospectral && !chosen.table.empty() && chosen.geng_order > 0;
}

void answer_generated_table(const run_request& chosen, const cluster& ranks, cospectral_table_sink& sink) {
  if (ranks.size() > 1) throw error::usage("a list of matrices made by --geng runs in one process, not under mpirun");
  if (!chosen.merge_dirs.empty()) {
    throw error::usage("merge takes the parts of a run in parts: a list of matrices made by --geng resumes with "
                       "its own command line");
  }
  std::optional<class_checkpoint> log;
  if (!chosen.checkpoint.empty()) log.emplace(chosen.checkpoint, chosen);
  cospectral_generated_table(chosen, {chosen.geng_order, chosen.connected_only}, chosen.threads, chosen.memory_bytes,
                             log ? &*log : nullptr, sink);
}

// The command line carried out; returns the exit status, throws for any
// failure.
// The results' output of a split run, made by rank 0 before any work.
// Whether it could be made is told to every rank, so that a refusal (a
// directory that cannot be written) ends them all alike, with rank 0's
// message and no MPI_Abort: mpirun tearing down an aborted job is where
// Open MPI itself has been seen to crash.  Returns the exit status.
int open_results(const options& chosen, const cluster& ranks, std::optional<result_output>& out) {
  std::optional<error> refused;
  try {
    out.emplace(ranks.is_root(), chosen.output);
  } catch (const error& failure) {
    refused = failure;
  }
  const bool anywhere = ranks.size() > 1 ? sum_over_ranks(ranks, {refused ? 1U : 0U})[0] > 0 : refused.has_value();
  if (!anywhere) return 0;
  return refused ? report_error(program, *refused) : exit_status_for(error::failure("the results' output"));
}

// The results written out, past the last exchange between ranks: a failed
// write ends rank 0 alone, with its message, and no other rank is waiting
// for it, so there is nothing to abort.  Returns the exit status.
int close_results(result_output& out) {
  try {
    out.close();
  } catch (const error& failure) {
    return report_error(program, failure);
  }
  return 0;
}

int run_command_line(int argc, const char* const* argv, const cluster& ranks, part_observer* observer) {
  options chosen = parse_options(argc, argv);
  if (chosen.help || chosen.version) {
    if (!ranks.is_root()) return 0;
    // The version line as the other programs print theirs (and as
    // help2man reads it: "name (package) version").
    const std::string version = std::string(program) + " (spectral graph toolkit) " + console::toolkit_version + "\n";
    std::fputs(chosen.help ? usage_text : version.c_str(), stdout);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    throw error::failure(std::string("writing the ") + (chosen.help ? "help" : "version") +
                         " to standard output failed: " + std::strerror(errno));
  }
  const bool per_graph =
      chosen.what == command::polynomial || chosen.what == command::mates || chosen.what == command::closest;
  if (!per_graph && (ranks.size() > 1 || split_run(chosen))) {
    if (chosen.explain) throw error::usage("--explain is for a run in one pass, not under mpirun");
  }
  if (!chosen.merge_dirs.empty()) chosen = merged_run(chosen);
  hint_at_terminal_input(chosen, ranks);
  const std::unique_ptr<spectral::console::progress_board> board = progress_for(chosen, ranks);
  chosen.progress = board.get();
  if (per_graph || ranks.size() > 1 || split_run(chosen)) {
    // Rank 0 alone writes the results; under mpirun its standard output
    // is a pipe to mpirun, which reports no failed write, hence --output.
    std::optional<result_output> out;
    if (const int status = open_results(chosen, ranks, out); status != 0) return status;
    std::optional<structured_output> rows;
    make_rows(chosen, *out, rows);
    if (per_graph) {
      answer_each_graph(chosen, ranks, *out, rows ? &*rows : nullptr);
      end_answers(chosen, rows);
      return close_results(*out);
    }
    answer_printers printers(*out, chosen, rows ? &*rows : nullptr);
    const bool merging = !chosen.merge_dirs.empty();
    input_pass pass;
    if (scan_before(chosen)) complete_split_input(chosen, ranks, pass);
    if (pass.made()) printers.cospectral.name_copies(&pass.input().copies());
    if (generated_table(chosen)) {
      answer_generated_table(chosen, ranks, printers.table);
    } else {
      run_split(chosen, ranks, settings_for(chosen, observer, pass), printers.sinks());
    }
    end_answers(chosen, rows);
    if (const int status = close_results(*out); status != 0) return status;
    if (merging) return 0;
    complete_split_input(chosen, ranks, pass);
    if (ranks.is_root() && pass.made()) warn_about(pass.input().checks(), chosen.what);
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
  // After MPI's start, so that these handlers are the ones that stand: a
  // signal removes every temporary file of this process (its spill
  // directories, the --output and checkpoint files being written), and
  // each rank does so for its own when mpirun passes a signal on.
  files::install_interrupt_cleanup(program);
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
