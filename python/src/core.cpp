// spectral_toolkit._core: the toolkit's C++ computations for the Python
// package around it (python/spectral_toolkit/__init__.py), which turns
// networkx graphs, numpy arrays and graph6 text into the plain arrays taken
// here and checks them.  Everything here computes what the programs compute,
// with the same code: the matrix library's Matrix_Q, Matrix_L and spectrum,
// the tools' long double sums, and the search library.
//
// The interpreter lock is released around every computation; the inputs are
// copied into C++ values before, and the results turned into Python objects
// after.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/graph_matrices.h"
#include "commands/below.h"
#include "commands/cospectral.h"
#include "commands/histogram.h"
#include "commands/nearest.h"
#include "commands/neighbours.h"
#include "error.h"
#include "graph6.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "input/memory_source.h"
#include "matrix.h"
#include "parallel.h"
#include "points/kd_index.h"
#include "points/screened_spectra.h"
#include "points/spectra_table.h"

namespace py = pybind11;
using spectral::matrix::symmetric_matrix;

namespace {

// The 16-byte slot of the records holds the x87 value; numpy.longdouble
// must be the same type for the arrays to share the records' bytes.
static_assert(sizeof(long double) == 16, "long double in a 16-byte slot, as in the records");

using long_array = py::array_t<long double, py::array::c_style | py::array::forcecast>;
using byte_array = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

// A square matrix copied out of a numpy array, row-major.
struct square {
  int order = 0;
  std::vector<long double> values;
};

square square_of(const long_array& a) {
  if (a.ndim() != 2 || a.shape(0) != a.shape(1)) throw py::value_error("a square matrix was expected");
  square s;
  s.order = static_cast<int>(a.shape(0));
  s.values.assign(a.data(), a.data() + a.size());
  return s;
}

std::vector<square> squares_of(const std::vector<long_array>& arrays) {
  std::vector<square> out;
  out.reserve(arrays.size());
  for (const long_array& a : arrays) out.push_back(square_of(a));
  return out;
}

long_array to_array(const std::vector<long double>& values) {
  long_array out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

py::array_t<std::int64_t> integer_array(const std::vector<std::int64_t>& values) {
  py::array_t<std::int64_t> out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

// The graph matrix the distance tools build from the matrix a catalogue
// holds: as read for A, Matrix_Q or Matrix_L of it for Q and L.
symmetric_matrix graph_matrix(const square& read, char kind) {
  const symmetric_matrix m(read.order, read.values);
  if (kind == 'Q') return spectral::matrix::Matrix_Q(m);
  if (kind == 'L') return spectral::matrix::Matrix_L(m);
  return m;
}

char spectrum_kind(const std::string& name) {
  if (name == "A" || name == "Q" || name == "L") return name[0];
  throw py::value_error("matrix must be \"A\", \"L\" or \"Q\", not \"" + name + "\"");
}

std::vector<py::object> spectra(const std::vector<long_array>& arrays, const std::string& matrix, int threads) {
  const char kind = spectrum_kind(matrix);
  const std::vector<square> read = squares_of(arrays);
  std::vector<std::vector<long double>> found(read.size());
  {
    py::gil_scoped_release released;
    spectral::run_in_parallel(threads, static_cast<std::int64_t>(read.size()), [&](std::int64_t first, std::int64_t last) {
      for (std::int64_t k = first; k < last; ++k) {
        const auto g = static_cast<std::size_t>(k);
        found[g] = spectral::matrix::spectrum(graph_matrix(read[g], kind));
      }
    });
  }
  std::vector<py::object> out;
  out.reserve(found.size());
  for (const auto& values : found) out.push_back(to_array(values));
  return out;
}

// The energy tool's computation on the Laplacian matrices as read:
// d = Two_Times_Edges / n, then the sum of |mu - d| in ascending order.
long_array laplacian_energies(const std::vector<long_array>& arrays, int threads) {
  const std::vector<square> read = squares_of(arrays);
  std::vector<long double> energies(read.size());
  {
    py::gil_scoped_release released;
    spectral::run_in_parallel(threads, static_cast<std::int64_t>(read.size()), [&](std::int64_t first, std::int64_t last) {
      for (std::int64_t k = first; k < last; ++k) {
        const auto g = static_cast<std::size_t>(k);
        const symmetric_matrix m(read[g].order, read[g].values);
        const std::vector<long double> mu = spectral::matrix::spectrum(m);
        const long double d = spectral::matrix::Two_Times_Edges(m) / static_cast<long double>(m.order());
        long double energy = 0.0L;
        for (const long double value : mu) energy = energy + std::fabs(value - d);
        energies[g] = energy;
      }
    });
  }
  return to_array(energies);
}

// The distance tools' distance: p ascending over the longer spectrum, a
// missing eigenvalue counting as 0, fabsl of the differences summed in
// long double from 0.
long_array spectral_distance(const long_array& x, const long_array& y) {
  if (x.ndim() != 1 || y.ndim() != 1) throw py::value_error("two spectra (one-dimensional arrays) were expected");
  const py::ssize_t count = x.shape(0) > y.shape(0) ? x.shape(0) : y.shape(0);
  long double sum = 0.0L;
  for (py::ssize_t p = 0; p < count; ++p) {
    const long double a = p < x.shape(0) ? x.data()[p] : 0.0L;
    const long double b = p < y.shape(0) ? y.data()[p] : 0.0L;
    sum = sum + std::fabs(a - b);
  }
  return to_array({sum});
}

// One graph6 line to its 0/1 adjacency matrix.
byte_array decode_graph6(const py::bytes& data) {
  const std::string text = data;
  spectral::graph6::graph g;
  const spectral::graph6::decode_result result = spectral::graph6::decode_line(text, g);
  if (result.status == spectral::graph6::decode_status::blank) throw py::value_error("graph6: no graph in \"" + text + "\"");
  if (result.status != spectral::graph6::decode_status::graph) throw py::value_error("graph6: " + result.message);
  byte_array out({g.order, g.order});
  std::uint8_t* cells = out.mutable_data();
  for (int i = 0; i < g.order; ++i) {
    for (int j = 0; j < g.order; ++j) cells[i * g.order + j] = g.adjacent(i, j) ? 1 : 0;
  }
  return out;
}

// ---- the search's commands ----

// The matrix a letter names; the distance searches (`spectrum` true) take
// every one but AC.
spectral::search::matrix_kind search_kind(const std::string& name, bool spectrum = false) {
  spectral::search::matrix_kind kind;
  if (spectral::search::matrix_of_letter(name, kind) && (!spectrum || spectral::search::has_spectrum(kind))) {
    return kind;
  }
  throw py::value_error(std::string("matrix must be ") + (spectrum ? "" : "\"AC\", ") +
                        "\"A\", \"L\", \"Q\", \"S\", \"N\", \"D\", \"DL\" or \"DQ\", not \"" + name + "\"");
}

// The spectra of the search's matrices (every letter with a spectrum), from
// 0/1 adjacency matrices: the x87 Jacobi spectra the search computes,
// rounded to 12 decimals.  A graph that is not connected has no D, DL or DQ:
// a ValueError naming its position.
std::vector<py::object> graph_spectra(const std::vector<byte_array>& arrays, const std::string& matrix, int threads) {
  const spectral::search::matrix_kind kind = search_kind(matrix, true);
  std::vector<spectral::graph6::graph> graphs;
  for (const byte_array& a : arrays) {
    if (a.ndim() != 2 || a.shape(0) != a.shape(1) || a.shape(0) > spectral::graph6::max_order) {
      throw py::value_error("a square 0/1 matrix of order at most 62 was expected");
    }
    spectral::graph6::graph g;
    g.order = static_cast<int>(a.shape(0));
    for (int i = 0; i < g.order; ++i) {
      for (int j = i + 1; j < g.order; ++j) {
        if (a.data()[i * g.order + j] != 0) g.connect(i, j);
      }
    }
    if (spectral::search::needs_connected(kind) && !spectral::search::is_connected(g)) {
      throw py::value_error("graph " + std::to_string(graphs.size()) + " is not connected: it has no " + matrix);
    }
    graphs.push_back(g);
  }
  std::vector<std::vector<long double>> found(graphs.size());
  {
    py::gil_scoped_release released;
    spectral::run_in_parallel(threads, static_cast<std::int64_t>(graphs.size()), [&](std::int64_t first, std::int64_t last) {
      std::vector<std::int64_t> ticks;
      for (std::int64_t k = first; k < last; ++k) {
        const auto g = static_cast<std::size_t>(k);
        ticks.assign(static_cast<std::size_t>(graphs[g].order), 0);
        spectral::search::exact_spectrum_ticks(graphs[g], kind, ticks.data());
        for (const std::int64_t t : ticks) found[g].push_back(spectral::search::tick_value(t));
      }
    });
  }
  std::vector<py::object> out;
  out.reserve(found.size());
  for (const auto& values : found) out.push_back(to_array(values));
  return out;
}

// The graphs of a search: a graph6 file named by the caller, or graphs
// handed over as 0/1 matrices (checked in Python), passed to the search as
// they are, numbered as the lines of a graph6 file holding them would be.
class search_input {
 public:
  explicit search_input(const py::object& source) {
    if (py::isinstance<py::str>(source)) {
      file_name_ = source.cast<std::string>();
      from_file_ = true;
      return;
    }
    for (const py::handle item : source) {
      const byte_array a = py::reinterpret_borrow<py::object>(item);
      if (a.ndim() != 2 || a.shape(0) != a.shape(1) || a.shape(0) > spectral::graph6::max_order) {
        throw py::value_error("a square 0/1 matrix of order at most 62 was expected");
      }
      spectral::graph6::graph g;
      g.order = static_cast<int>(a.shape(0));
      for (int i = 0; i < g.order; ++i) {
        for (int j = i + 1; j < g.order; ++j) {
          if (a.data()[i * g.order + j] != 0) g.connect(i, j);
        }
      }
      graphs_.push_back(g);
    }
  }

  // The search's input (opened without the interpreter lock); the graphs
  // handed over move into it, so it is taken once.
  spectral::search::graph_input take() {
    if (from_file_) return spectral::search::graph_input(file_name_, spectral::search::input_format::graph6);
    return spectral::search::graph_input(std::make_unique<spectral::search::memory_source>(std::move(graphs_)));
  }

 private:
  std::string file_name_;
  std::vector<spectral::graph6::graph> graphs_;
  bool from_file_ = false;
};

// Runs a search without the interpreter lock.  Under D, DL and DQ a graph
// that is not connected is a ValueError naming it.
template <typename result_type, typename job_type>
result_type run_search(const py::object& source, spectral::search::matrix_kind kind, int threads, const job_type& job) {
  search_input input(source);
  py::gil_scoped_release released;
  spectral::search::graph_input graphs = input.take();
  if (spectral::search::needs_connected(kind)) {
    graphs.leave_out_disconnected([](const spectral::search::input_graph& g) {
      throw spectral::error::in_input("", "graph " + std::to_string(g.number) + " is not connected: it has no distance matrix",
                                      g.line, g.number);
    });
  }
  return job(graphs, threads < 1 ? 1 : threads);
}

// The toolkit's errors as Python's: input that cannot be read is a
// ValueError, as a wrong argument is; any other failure a RuntimeError.
void translate_toolkit_errors(std::exception_ptr thrown) {
  try {
    if (thrown) std::rethrow_exception(thrown);
  } catch (const spectral::error& failure) {
    const bool bad_input = failure.kind() == spectral::error_kind::input || failure.kind() == spectral::error_kind::usage;
    PyErr_SetString(bad_input ? PyExc_ValueError : PyExc_RuntimeError, failure.what());
  }
}

long double single_value(const long_array& value) {
  if (value.size() != 1) throw py::value_error("one number was expected");
  return value.data()[0];
}

// The searches run the program's engines on the tables the program reads
// (commands/table_answers.h): the screened double spectra for below and
// nearest, every exact spectrum for neighbours and the histogram.
namespace search = spectral::search;

// Pairs named by their graphs' numbers, nearest first.
struct numbered_pairs {
  std::vector<std::int64_t> first;
  std::vector<std::int64_t> second;
  std::vector<long double> distance;
};

numbered_pairs numbered(const std::vector<search::table_pair>& pairs, const search::graph_names& names) {
  numbered_pairs out;
  for (const search::table_pair& p : pairs) {
    out.first.push_back(names.number(p.first));
    out.second.push_back(names.number(p.second));
    out.distance.push_back(p.distance);
  }
  return out;
}

// below D (the tools' "less than": d < D - tolerance) or nearest K over the
// screened spectra of the input.
// (The screen where its proof holds, every exact spectrum otherwise, as
// the program does.)
template <typename search_type>
numbered_pairs near_pairs(search::graph_input& in, search::matrix_kind kind, int threads, const search_type& find) {
  search::graph_names names(false);
  const auto answer = [&](const search::search_points& table) {
    search::check_table_size(table);
    const search::kd_index index(table);
    return numbered(find(table, index, names), names);
  };
  if (!search::screen_applies(kind)) return answer(search::spectra_table(in, kind, threads, names));
  return answer(search::screened_spectra(in, kind, threads, names));
}

// Pairs as three arrays: first and second graph numbers, distances.
py::tuple pair_arrays(const numbered_pairs& pairs) {
  return py::make_tuple(integer_array(pairs.first), integer_array(pairs.second), to_array(pairs.distance));
}

// Every graph with another, in input order, with its nearest graphs (in
// input order) and the distance to them: the mates of graph k are
// mates[offsets[k]] to mates[offsets[k + 1] - 1].
struct numbered_neighbours {
  std::vector<std::int64_t> graphs;
  std::vector<std::int64_t> offsets{0};
  std::vector<std::int64_t> mates;
  std::vector<long double> distances;
};

numbered_neighbours neighbours_in(search::graph_input& in, search::matrix_kind kind, int threads) {
  search::graph_names names(false);
  const search::spectra_table table(in, kind, threads, names);
  search::check_table_size(table);
  const search::kd_index index(table);
  const std::vector<search::nearest_mates> answers =
      search::neighbours_of(table, index, threads, search::single_process());
  numbered_neighbours out;
  for (std::size_t g = 0; g < answers.size(); ++g) {
    if (answers[g].mates.empty()) continue;
    out.graphs.push_back(names.number(g));
    for (const std::uint32_t h : answers[g].mates) out.mates.push_back(names.number(h));
    out.offsets.push_back(static_cast<std::int64_t>(out.mates.size()));
    out.distances.push_back(answers[g].distance);
  }
  return out;
}

// Every pair's bin, the bins up to the last non-empty one (none without
// pairs).  A width that makes too many bins is a ValueError, as a width
// that is no positive number is.
search::histogram_bins histogram_in(search::graph_input& in, search::matrix_kind kind, long double width, int threads) {
  search::graph_names names(false);
  const search::spectra_table table(in, kind, threads, names);
  search::histogram_bins bins;
  try {
    bins = search::histogram_of(table, width, threads);
  } catch (const spectral::error& error) {
    throw py::value_error(error.what());
  }
  while (!bins.counts.empty() && bins.counts.back() == 0) bins.counts.pop_back();
  return bins;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  using spectral::search::graph_input;
  m.doc() = "The spectral toolkit's C++ computations (use the spectral_toolkit package).";
  m.attr("long_double_digits") = std::numeric_limits<long double>::digits;
  m.attr("max_record_order") = 32;
  m.attr("max_graph6_order") = spectral::graph6::max_order;
  py::register_exception_translator(&translate_toolkit_errors);

  m.def("spectra", &spectra, py::arg("matrices"), py::arg("matrix"), py::arg("threads"));
  m.def("graph_spectra", &graph_spectra, py::arg("adjacency"), py::arg("matrix"), py::arg("threads"));
  m.def("laplacian_energies", &laplacian_energies, py::arg("laplacians"), py::arg("threads"));
  m.def("spectral_distance", &spectral_distance, py::arg("x"), py::arg("y"));
  m.def("decode_graph6", &decode_graph6, py::arg("line"));

  m.def("cospectral_classes", [](const py::object& source, const std::string& matrix, int threads) {
    const auto kind = search_kind(matrix);
    return run_search<std::vector<std::vector<std::int64_t>>>(
        source, kind, threads, [kind](graph_input& in, int workers) { return spectral::search::cospectral_classes(in, kind, workers); });
  });
  // D and WIDTH come as one-element longdouble arrays: a Python float would
  // lose the digits a long double read from text keeps.
  m.def("pairs_below", [](const py::object& source, const std::string& matrix, const long_array& value, int threads) {
    const auto kind = search_kind(matrix, true);
    const long double d = single_value(value);
    return pair_arrays(run_search<numbered_pairs>(source, kind, threads, [&](graph_input& in, int workers) {
      return near_pairs(in, kind, workers, [&](const auto& table, const auto& index, const auto& names) {
        return spectral::search::below_pairs(table, index, names, d, workers, spectral::search::single_process());
      });
    }));
  });
  m.def("nearest_pairs", [](const py::object& source, const std::string& matrix, std::uint64_t k, int threads) {
    const auto kind = search_kind(matrix, true);
    return pair_arrays(run_search<numbered_pairs>(source, kind, threads, [&](graph_input& in, int workers) {
      return near_pairs(in, kind, workers, [&](const auto& table, const auto& index, const auto& names) {
        return spectral::search::nearest_pairs(table, index, names, k, workers, spectral::search::single_process());
      });
    }));
  });
  m.def("neighbours", [](const py::object& source, const std::string& matrix, int threads) {
    const auto kind = search_kind(matrix, true);
    const auto found = run_search<numbered_neighbours>(
        source, kind, threads, [&](graph_input& in, int workers) { return neighbours_in(in, kind, workers); });
    return py::make_tuple(integer_array(found.graphs), integer_array(found.offsets), integer_array(found.mates),
                          to_array(found.distances));
  });
  m.def("histogram", [](const py::object& source, const std::string& matrix, const long_array& value, int threads) {
    const auto kind = search_kind(matrix, true);
    const long double width = single_value(value);
    if (!(width > 0) || !std::isfinite(width)) throw py::value_error("the bin width must be positive and finite");
    const spectral::search::histogram_bins h = run_search<spectral::search::histogram_bins>(
        source, kind, threads, [&](graph_input& in, int workers) { return histogram_in(in, kind, width, workers); });
    py::array_t<std::uint64_t> counts(static_cast<py::ssize_t>(h.counts.size()));
    std::copy(h.counts.begin(), h.counts.end(), counts.mutable_data());
    std::vector<long double> edges(h.counts.size() + 1);
    for (std::size_t k = 0; k < edges.size(); ++k) edges[k] = h.edge(static_cast<std::int64_t>(k));
    return py::make_tuple(to_array(edges), counts, h.pairs());
  });
}
