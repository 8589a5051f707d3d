/*
 * Builds the error for one graph, carrying its number and line both in the message and as fields.
 */
#include "input/graph_source.h"

namespace spectral::search {

error graph_failure(std::int64_t number, long long line, const std::string& why) {
  const std::string where =
      "graph " + std::to_string(number) + (line > 0 ? " (line " + std::to_string(line) + ")" : std::string());
  return error::failure(where + ": " + why).about_graph(number, line);
}

}  // namespace spectral::search
