// The graphs nauty-geng generates for one part of a run: the output of
// `nauty-geng -q [-c] N [E:E] k/m` (-c: the connected graphs only, E:E:
// those with E edges), read through a pipe while geng writes it.
#ifndef SPECTRAL_SEARCH_INPUT_GENG_SOURCE_H
#define SPECTRAL_SEARCH_INPUT_GENG_SOURCE_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "input/graph6_source.h"

namespace spectral::search {

// Graphs are numbered from 1 within the part, lines are geng's output
// lines, and messages name the command.  Throws spectral::error (kind
// failure) when geng cannot be started; at the end of its output, when geng
// did not end well, so that a geng that failed is never an empty part.
// The graphs geng is asked for: every graph on `order` vertices, or only
// those with `edges` edges (edges >= 0), only the connected ones, and only
// part k of m (geng's res/mod, which splits the output into m disjoint
// shares of about equal size).
struct geng_request {
  int order = 0;
  int edges = -1;
  bool connected = false;
  int k = 0;
  int m = 1;
};

// geng's words for the request after its name: -q [-c] N [E:E] k/m.
std::vector<std::string> geng_arguments(const geng_request& request);

class geng_source : public graph_source {
 public:
  geng_source(int order, int k, int m, bool connected = false);
  explicit geng_source(const geng_request& request);
  ~geng_source() override;
  geng_source(const geng_source&) = delete;
  geng_source& operator=(const geng_source&) = delete;

  bool next(input_graph& out) override;
  // geng makes one graph of each isomorphism class.
  bool may_hold_copies() const override { return false; }
  const std::string& command() const { return command_; }

 private:
  void finish();
  std::string command_;
  pid_t child_ = -1;
  int from_child_ = -1;
  std::unique_ptr<graph6_source> graphs_;
};

}  // namespace spectral::search

#endif
