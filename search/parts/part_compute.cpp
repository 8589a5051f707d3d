#include "parts/part_compute.h"

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "arithmetic/char_poly.h"
#include "arithmetic/exact_spectrum.h"
#include "parts/part_records.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// nauty-geng's output for one part, through a pipe; finish() checks that
// geng ended well.
class geng_pipe {
 public:
  geng_pipe(int order, int k, int m)
      : command_("nauty-geng -q " + std::to_string(order) + " " + std::to_string(k) + "/" + std::to_string(m)) {
    std::fflush(nullptr);
    stream_ = ::popen(command_.c_str(), "r");
    if (stream_ == nullptr) throw std::runtime_error("cannot start \"" + command_ + "\"");
  }
  ~geng_pipe() {
    if (stream_ != nullptr) ::pclose(stream_);
  }
  geng_pipe(const geng_pipe&) = delete;
  geng_pipe& operator=(const geng_pipe&) = delete;

  std::FILE* stream() const { return stream_; }
  const std::string& command() const { return command_; }
  void finish() {
    const int status = ::pclose(stream_);
    stream_ = nullptr;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        throw std::runtime_error("nauty-geng is not installed (Debian: nauty), or not on PATH");
      }
      throw std::runtime_error("\"" + command_ + "\" failed");
    }
  }

 private:
  std::string command_;
  std::FILE* stream_ = nullptr;
};

// The data of a batch of graphs, computed on `threads` threads, appended
// to the part in input order.
void add_batch(const run_request& chosen, const std::vector<input_graph>& batch, const std::vector<std::uint64_t>& places,
               int threads, checkpoint::part& out) {
  std::vector<std::vector<unsigned char>> data(batch.size());
  const bool polynomials = needs_polynomials(chosen.what);
  for_each_range(threads, batch.size(), 64, [&](std::size_t first, std::size_t last, int) {
    std::int64_t ticks[max_order];
    for (std::size_t k = first; k < last; ++k) {
      data[k].clear();
      try {
        if (polynomials) {
          append_poly_key(batch[k].g, chosen.matrix, data[k]);
        } else {
          exact_spectrum_ticks(batch[k].g, chosen.matrix, ticks);
          records::spectrum_data(ticks, batch[k].g.order, data[k]);
        }
      } catch (const std::exception& error) {
        throw std::runtime_error("graph " + std::to_string(batch[k].number) + " (line " +
                                 std::to_string(batch[k].line) + "): " + error.what());
      }
    }
  });
  // cospectral writes names only with --list: without, they are not kept.
  const bool named = chosen.names == naming::graph6 && (chosen.list || !polynomials);
  for (std::size_t k = 0; k < batch.size(); ++k) {
    const std::string name = named ? graph6_name(batch[k].g) : std::string();
    records::append(out.records, places[k], batch[k].number, name, data[k].data(), data[k].size());
  }
  out.graphs += batch.size();
}

}  // namespace

checkpoint::part compute_part(const run_request& chosen, int k, int m, int threads) {
  checkpoint::part out;
  std::vector<input_graph> batch;
  std::vector<std::uint64_t> places;
  constexpr std::size_t batch_size = 8192;
  const auto flush = [&]() {
    add_batch(chosen, batch, places, threads, out);
    batch.clear();
    places.clear();
  };
  input_graph g;
  if (chosen.geng_order > 0) {
    geng_pipe geng(chosen.geng_order, k, m);
    graph_input input(geng.stream(), geng.command(), input_format::graph6);
    while (input.next(g)) {
      batch.push_back(g);
      places.push_back(0);
      if (batch.size() == batch_size) flush();
    }
    geng.finish();
  } else {
    graph_input input(chosen.input, chosen.format);
    for (std::uint64_t place = 0; input.next(g); ++place) {
      if (place % static_cast<std::uint64_t>(m) != static_cast<std::uint64_t>(k)) continue;
      batch.push_back(g);
      places.push_back(place);
      if (batch.size() == batch_size) flush();
    }
  }
  flush();
  return out;
}

}  // namespace spectral::search
