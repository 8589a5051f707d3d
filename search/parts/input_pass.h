// A rank's one pass over the input file of a split run.  Every part of a
// file reads the whole file (part_compute.h), and the isomorphic copies it
// leaves out are decided by a canonical labelling of every graph: the
// first part a rank computes reads the file as this pass, labelling it,
// and the rank's later parts read it again leaving the same graphs out by
// their places, labelling none.  So a rank labels the file once, however
// many parts it computes, and rank 0 says what the file held (its
// warnings, the copies the classes of cospectral --list name) from its
// pass, reading the file again only when it computed no part.
#ifndef SPECTRAL_SEARCH_PARTS_INPUT_PASS_H
#define SPECTRAL_SEARCH_PARTS_INPUT_PASS_H

#include <optional>

#include "input/graph_input.h"
#include "parts/run_request.h"

namespace spectral::search {

class input_pass {
 public:
  // The input a part of chosen's file reads, set as every part reads it
  // (--connected, --keep-copies, the threads that label): the pass itself
  // when not made yet, else `later`, made to leave out the pass's copies.
  // The caller reads it to its end (or fails) before asking again.
  graph_input& reading(const run_request& chosen, std::optional<graph_input>& later);
  // The pass read to its end, if it is not: all of the file when no part
  // read it.  The canonical graphs it noted are let go.
  void complete(const run_request& chosen);
  bool made() const { return made_; }
  // The pass, once made: its checks() and copies().
  const graph_input& input() const { return *input_; }

 private:
  std::optional<graph_input> input_;
  bool made_ = false;
};

}  // namespace spectral::search

#endif
