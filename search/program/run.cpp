#include "program/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "cluster/cluster_session.h"
#include "commands/cospectral.h"
#include "commands/table_answers.h"
#include "parts/checkpoint.h"
#include "program/options.h"
#include "program/printers.h"
#include "split/run_in_parts.h"

namespace spectral::search {

namespace {

constexpr const char* program = "spectral_search";

// One process reading the whole input in one pass: the least memory, and
// the path every split run is tested against.
void dispatch(const options& chosen) {
  graph_input input(chosen.input, chosen.format);
  result_output out;
  answer_printers printers(out, chosen.names);
  switch (chosen.what) {
    case command::cospectral:
      run_cospectral(chosen, input, chosen.threads, out);
      break;
    case command::below:
    case command::nearest:
    case command::neighbours:
    case command::histogram:
      answer_in_one_pass(chosen, input, chosen.threads, printers.sinks());
      break;
  }
  out.close();
}

split_settings settings_from_environment() {
  split_settings settings;
  if (const char* kill = std::getenv("SPECTRAL_SEARCH_KILL_AFTER_PARTS")) settings.kill_after_parts = std::atoi(kill);
  if (const char* rank = std::getenv("SPECTRAL_SEARCH_KILL_RANK")) settings.kill_rank = std::atoi(rank);
  if (const char* rank = std::getenv("SPECTRAL_SEARCH_HOLD_RANK")) settings.hold_rank = std::atoi(rank);
  if (const char* fifo = std::getenv("SPECTRAL_SEARCH_HOLD_FIFO")) settings.hold_fifo = fifo;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') settings.spill_dir = tmp;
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
  } catch (const usage_error& error) {
    throw checkpoint::checkpoint_error(std::string("a checkpoint whose run cannot be read: ") + error.what());
  }
  merged.threads = chosen.threads;
  merged.merge_dirs = chosen.merge_dirs;
  return merged;
}

}  // namespace

int run(int argc, const char* const* argv) {
  const cluster_session session;
  const cluster& ranks = session.ranks();
  options chosen;
  try {
    chosen = parse_options(argc, argv);
  } catch (const usage_error& error) {
    // Every rank reads the same command line: one message is enough.
    if (ranks.is_root()) std::fprintf(stderr, "%s: %s\n%s", program, error.what(), usage_text);
    return 1;
  }
  if (chosen.help) {
    if (!ranks.is_root()) return 0;
    std::fputs(usage_text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  const auto fail = [&](const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program, message);
    // A rank that fails alone would leave the others waiting for it.
    if (ranks.size() > 1) session.abort(2);
    return 2;
  };
  try {
    if (ranks.size() > 1 || split_run(chosen)) {
      if (!chosen.merge_dirs.empty()) chosen = merged_run(chosen);
      result_output out(ranks.is_root());
      answer_printers printers(out, chosen.names);
      run_split(chosen, ranks, settings_from_environment(), printers.sinks(), out);
      out.close();
    } else {
      dispatch(chosen);
    }
  } catch (const usage_error& error) {
    if (ranks.is_root()) std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& error) {
    return fail(error.what());
  }
  return 0;
}

}  // namespace spectral::search
