/*
 * Chooses what a run shows on standard error while it works. One function builds the progress
 * board or returns null, the other prints a one-line hint; both keep silent when quiet is set and
 * on ranks other than the root.
 */
#include "program/run_progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace spectral::search {

std::unique_ptr<spectral::console::progress_board> progress_for(const options& chosen, const cluster& ranks) {
  using spectral::console::progress_board;
  using spectral::console::progress_mode;
  if (chosen.quiet || !ranks.is_root()) return nullptr;
  std::unique_ptr<progress_board> board;
  // A forced board writes lines even on a terminal; without the flag a terminal is required, so
  // callers must be ready for null.
  if (chosen.progress_forced) {
    board = std::make_unique<progress_board>(progress_mode::lines, "spectral_search", std::chrono::seconds(5));
  } else if (::isatty(STDERR_FILENO) == 1) {
    board = std::make_unique<progress_board>(progress_mode::terminal, "spectral_search", std::chrono::milliseconds(500));
  } else {
    return nullptr;
  }
  // The whole of geng's graphs is read here only by one process that has
  // no part finished before.
  if (chosen.geng_order > 0 && ranks.size() == 1 && chosen.checkpoint.empty() && chosen.merge_dirs.empty()) {
    board->set_graphs_total(graphs_on(chosen.geng_order, chosen.connected_only));
  }
  return board;
}

void hint_at_terminal_input(const options& chosen, const cluster& ranks) {
  // Standard input is the source only when neither geng nor a merge supplies the graphs and the
  // input is "-".
  const bool from_stdin = chosen.geng_order == 0 && chosen.merge_dirs.empty() && chosen.input == "-";
  if (chosen.quiet || !ranks.is_root() || !from_stdin || ::isatty(STDIN_FILENO) != 1) return;
  std::fputs(chosen.format == input_format::catalogue ? "reading a catalogue from standard input…\n"
                                                      : "reading graph6 from standard input…\n",
             stderr);
  std::fflush(stderr);
}

}  // namespace spectral::search
