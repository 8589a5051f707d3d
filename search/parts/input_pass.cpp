/*
 * Makes the rank's first read of the input file and bases the later ones on it: they skip the
 * copies by the places the first one found.
 */
#include "parts/input_pass.h"

namespace spectral::search {

namespace {

void read_as_parts_do(const run_request& chosen, graph_input& input) {
  if (chosen.connected_only) input.leave_out_disconnected(nullptr);
  if (chosen.keep_copies) input.keep_copies();
  input.use_threads(chosen.threads);
}

}  // namespace

graph_input& input_pass::reading(const run_request& chosen, std::optional<graph_input>& later) {
  // A pass begun but not ended is drained first, so that the copy places used below cover the
  // whole file.
  if (input_ && !made_) complete(chosen);
  if (!input_) {
    read_as_parts_do(chosen, input_.emplace(chosen.input, chosen.format));
    return *input_;
  }
  read_as_parts_do(chosen, later.emplace(chosen.input, chosen.format));
  if (!chosen.keep_copies) later->leave_out_copies_at(input_->copy_places());
  return *later;
}

void input_pass::complete(const run_request& chosen) {
  if (made_) return;
  if (!input_) read_as_parts_do(chosen, input_.emplace(chosen.input, chosen.format));
  // Reading is the whole purpose here: the graphs themselves are dropped.
  for (input_graph g; input_->next(g);) {
  }
  input_->forget_noted_graphs();
  made_ = true;
}

}  // namespace spectral::search
