/*
 * Feeds a run with graphs from one source, dropping those of order 0, disconnected ones on
 * request, and isomorphic copies. next draws on next_kept, which filters what next_of_source
 * reads; when copies are searched for, read_ahead stands between them, labelling a batch at a
 * time. Both ways through next advance place_ for each graph next_kept yields, so the copy places
 * found in one reading fit a second one with the same settings.
 */
#include "input/graph_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "arithmetic/canonical_form.h"
#include "arithmetic/graph_matrices.h"
#include "file_io.h"
#include "input/catalogue_source.h"
#include "input/graph6_source.h"
#include "parallel.h"

namespace spectral::search {

namespace {

std::string shown_name(const std::string& file_name) { return file_name == "-" ? "standard input" : file_name; }

// The input's lines, none longer than `longest`: standard input for "-",
// else the file, refused in the words the search's messages have always
// used.
std::unique_ptr<files::line_input> open_lines(const std::string& file_name, std::size_t longest) {
  if (file_name == "-") {
    return std::make_unique<files::line_input>(STDIN_FILENO, "standard input", files::line_input::default_kept,
                                               longest);
  }
  try {
    return std::make_unique<files::line_input>(file_name, files::line_input::default_kept, longest);
  } catch (const error& failed) {
    const int code = failed.system_code();
    throw error::with_message(error_kind::input, file_name,
                              "cannot open \"" + file_name + "\": " + std::strerror(code), code);
  }
}

std::unique_ptr<graph_source> text_source(const std::string& file_name, input_format format) {
  if (format == input_format::catalogue) {
    return std::make_unique<catalogue_source>(open_lines(file_name, catalogue_source::longest_line));
  }
  return std::make_unique<graph6_source>(open_lines(file_name, graph6::max_text_line_length));
}

}  // namespace

// source_ is declared before checks_ and copies_checked_ in the class, so it is already built when
// their initializers question it; reordering the members would break this.
graph_input::graph_input(const std::string& file_name, input_format format)
    : source_(text_source(file_name, format)),
      checks_(shown_name(file_name), source_->numbers_may_repeat()),
      copies_checked_(source_->may_hold_copies()) {}

graph_input::graph_input(std::unique_ptr<graph_source> source)
    : source_(std::move(source)),
      checks_("the input", source_->numbers_may_repeat()),
      copies_checked_(source_->may_hold_copies()) {}

void graph_input::leave_out_disconnected(std::function<void(const input_graph&)> left_out) {
  connected_only_ = true;
  left_out_ = std::move(left_out);
}

bool graph_input::next_of_source(input_graph& out) {
  try {
    return source_->next(out);
  } catch (const error& failed) {
    // Only failed reads are reworded as input errors; other kinds, such as a refused line, pass
    // through unchanged.
    if (failed.kind() != error_kind::file) throw;
    // A directory opens for reading; its first read fails with EISDIR.
    const bool directory = failed.system_code() == EISDIR;
    throw error::with_message(error_kind::input, failed.file(),
                              "reading " + failed.file() + " failed" +
                                  (directory ? ": it is a directory, not a file of graphs" : ""),
                              failed.system_code());
  }
}

// Progress counts a graph before any filter sees it. The order test comes first, so a graph of
// order 0 is noted as empty and not counted as disconnected.
bool graph_input::next_kept(input_graph& out) {
  while (next_of_source(out)) {
    if (progress_ != nullptr) progress_->graph_read();
    if (out.g.order == 0) {
      checks_.note_empty(out);
    } else if (connected_only_ && !is_connected(out.g)) {
      ++disconnected_;
      if (left_out_) left_out_(out);
    } else {
      return true;
    }
  }
  return false;
}

bool graph_input::read_ahead() {
  constexpr std::size_t batch_size = 4096;
  ahead_.resize(batch_size);
  ahead_at_ = 0;
  std::size_t read = 0;
  // A failure waits until the graphs before it are handed out. If the 11th read of a batch throws,
  // ahead_ shrinks to 10 graphs and true is returned; the next call skips reading, finds read at 0
  // and rethrows.
  if (!ahead_failure_) {
    try {
      while (read < batch_size && next_kept(ahead_[read])) ++read;
    } catch (...) {
      ahead_failure_ = std::current_exception();
    }
  }
  ahead_.resize(read);
  if (read == 0) {
    if (ahead_failure_) std::rethrow_exception(ahead_failure_);
    return false;
  }
  // Sized before the threads start, so each one writes only the slots of its own range;
  // canonical_[k] belongs to ahead_[k].
  canonical_.resize(read);
  spectral::run_in_parallel(threads_, static_cast<std::int64_t>(read), [&](std::int64_t first, std::int64_t last) {
    const canonical_workspace workspace;
    for (std::int64_t k = first; k < last; ++k) {
      canonical_[static_cast<std::size_t>(k)] = canonical_graph(ahead_[static_cast<std::size_t>(k)].g);
    }
  });
  return true;
}

void graph_input::leave_out_copies_at(std::vector<std::uint64_t> places) {
  copies_checked_ = false;
  decided_ = std::move(places);
  decided_at_ = 0;
}

void graph_input::forget_noted_graphs() {
  copies_.forget_noted_graphs();
  ahead_ = {};
  canonical_ = {};
  // Must match the emptied ahead_: a stale position would fail the equality test in next and index
  // past the end.
  ahead_at_ = 0;
}

// One forward cursor is enough because places rise on both sides. With decided places 2 and 5,
// place 2 matches and moves the cursor to 5; an unsorted list would stall it.
bool graph_input::decided_copy(std::uint64_t place) {
  if (decided_at_ == decided_.size() || decided_[decided_at_] != place) return false;
  ++decided_at_;
  return true;
}

// Graphs of order 0, when asked graphs that are not connected, and copies
// are left out; only the graphs kept are noted for the warnings about the
// input.
bool graph_input::next(input_graph& out) {
  if (!copies_checked_) {
    while (next_kept(out)) {
      if (decided_copy(place_++)) continue;
      checks_.note(out);
      return true;
    }
    return false;
  }
  for (;;) {
    if (ahead_at_ == ahead_.size() && !read_ahead()) {
      // The end: no graph is left to be matched against those noted, whose
      // keys (some 40 bytes a graph) would otherwise stay for the whole run.
      forget_noted_graphs();
      return false;
    }
    const std::size_t k = ahead_at_++;
    // Taken before the copy test, so copies use up a place too.
    const std::uint64_t place = place_++;
    constexpr std::size_t prefetched_ahead = 16;
    if (k + prefetched_ahead < ahead_.size()) copies_.prefetch(canonical_[k + prefetched_ahead]);
    if (copies_.is_copy(ahead_[k], canonical_[k])) {
      copy_places_.push_back(place);
      checks_.note_copy(copies_.found().back());
      continue;
    }
    // Moving out is fine, as ahead_at_ has passed k and later copy tests use canonical_.
    out = std::move(ahead_[k]);
    checks_.note(out);
    return true;
  }
}

// The size is tested before next is called, so a full batch doesn't swallow a graph.
bool graph_input::next_batch(std::vector<input_graph>& batch, std::size_t most) {
  batch.clear();
  input_graph g;
  while (batch.size() < most && next(g)) batch.push_back(g);
  return !batch.empty();
}

std::string graph6_name(const graph& g) { return graph6::encode(g); }

}  // namespace spectral::search
