#include "input/graph_input.h"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "arithmetic/graph_matrices.h"
#include "file_io.h"
#include "input/catalogue_source.h"
#include "input/graph6_source.h"

namespace spectral::search {

namespace {

// The input's lines: standard input for "-", else the file, refused in the
// words the search's messages have always used.
std::unique_ptr<files::line_input> open_lines(const std::string& file_name) {
  if (file_name == "-") return std::make_unique<files::line_input>(STDIN_FILENO, "standard input");
  try {
    return std::make_unique<files::line_input>(file_name);
  } catch (const error& failed) {
    const int code = failed.system_code();
    throw error::with_message(error_kind::input, file_name,
                              "cannot open \"" + file_name + "\": " + std::strerror(code), code);
  }
}

std::unique_ptr<graph_source> text_source(const std::string& file_name, input_format format) {
  std::unique_ptr<files::line_input> lines = open_lines(file_name);
  if (format == input_format::catalogue) return std::make_unique<catalogue_source>(std::move(lines));
  return std::make_unique<graph6_source>(std::move(lines));
}

}  // namespace

graph_input::graph_input(const std::string& file_name, input_format format)
    : source_(text_source(file_name, format)) {}

graph_input::graph_input(std::unique_ptr<graph_source> source) : source_(std::move(source)) {}

void graph_input::leave_out_disconnected(std::function<void(const input_graph&)> left_out) {
  connected_only_ = true;
  left_out_ = std::move(left_out);
}

bool graph_input::next(input_graph& out) {
  while (read(out)) {
    if (!connected_only_ || is_connected(out.g)) return true;
    ++disconnected_;
    if (left_out_) left_out_(out);
  }
  return false;
}

bool graph_input::read(input_graph& out) {
  try {
    return source_->next(out);
  } catch (const error& failed) {
    if (failed.kind() != error_kind::file) throw;
    throw error::with_message(error_kind::input, failed.file(), "reading " + failed.file() + " failed",
                              failed.system_code());
  }
}

bool graph_input::next_batch(std::vector<input_graph>& batch, std::size_t most) {
  batch.clear();
  input_graph g;
  while (batch.size() < most && next(g)) batch.push_back(g);
  return !batch.empty();
}

std::string graph6_name(const graph& g) { return graph6::encode(g); }

}  // namespace spectral::search
