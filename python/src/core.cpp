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
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/graph_matrices.h"
#include "commands/below.h"
#include "commands/closest.h"
#include "commands/cospectral.h"
#include "commands/energies.h"
#include "commands/far_answers.h"
#include "commands/histogram.h"
#include "commands/mates.h"
#include "commands/nearest.h"
#include "commands/neighbours.h"
#include "arithmetic/char_poly.h"
#include "error.h"
#include "graph6.h"
#include "input/graph_input.h"
#include "input/graph_names.h"
#include "input/memory_source.h"
#include "module_facts.h"
#include "laplacian_rule.h"
#include "matrix.h"
#include "parallel.h"
#include "points/equal_spectra.h"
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

// ---- the range of the Jacobi method's arithmetic ----
//
// A bound B on |entry| under which nothing spectrum() forms overflows, for
// every order n <= 32: B = 2^979 (about 5.1e294), the largest power of two
// that is one (the exact limit, about 5.6e294, is not a round number):
//
// The method reads the upper triangle and the diagonal, every |a(p, q)| <= B,
// so the Frobenius norm of the working matrix W starts at ||A||_F <= n B
// <= 2^5 B.  A rotation is orthogonal and keeps ||W||_F; rounded, each new
// element is at most three products of old ones with |c|, |s| <= 1 and
// carries a relative error of a few units u = 2^-64, so ||W||_F grows by at
// most a factor 1 + 8u a rotation.  Even 2^50 rotations (years of work on
// 32 x 32 matrices) keep the growth below (1 + 8u)^(2^50) < 1 + 2^-10.  So
// every element, and above all every diagonal element, stays below
// 2^5 B (1 + 2^-10), and:
//   - the measure (the sum of squares of the upper triangle) and x x + y y,
//     with |x| <= ||W||_F and |y| = |W(j, j) - W(i, i)| / 2 <= ||W||_F, stay
//     below 2 (2^5 B)^2 (1 + 2^-10)^2 < 2^1970, far from the extended limit
//     2^16384; omega, s and c are at most 1, and the products and sums of
//     the rotation at most 4 ||W||_F;
//   - the rounding to 12 decimals forms W(k, k) 10^12 and converts it to
//     double, whose limit is 2^1024: with 10^12 < 2^39.8631 and
//     B = 2^979, |W(k, k)| 10^12 < 2^(5 + 979 + 39.8631) (1 + 2^-10)
//     < 2^1023.865, a finite double.  This is the binding limit: the matrix
//     of order 32 with every entry 2^980 has the eigenvalue 2^985, and
//     2^985 10^12 > 2^1024 becomes infinity.
// The energy and the distance of such spectra, sums of at most 64 values
// below 2^1024, are finite too.
//
// The other side has no such bound: the rotation of a pivot x whose square
// underflows (|x| < 2^-8191) with a diagonal difference y as small divides
// by r = sqrt(x x + y y) = 0, and the spectrum comes out NaN, whereas tiny
// entries beside a diagonal that sets them apart (y not tiny) give exact
// spectra.  So the spectra are checked after the method instead.
constexpr long double largest_entry = 0x1p979L;
constexpr const char* largest_entry_text = "2^979 (about 5.1e294)";

// "matrix k: " for the k-th of several matrices, "" for a single one.
std::string matrix_place(std::size_t k, std::size_t count) {
  return count > 1 ? "matrix " + std::to_string(k) + ": " : std::string();
}

std::string entry_text(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6Lg", value);
  return text;
}

// Throws a ValueError when an entry spectrum() reads (the upper triangle
// with the diagonal) is not finite or lies above largest_entry.
void check_entry_range(const symmetric_matrix& m, const std::string& place, const char* built) {
  for (int p = 0; p < m.order(); ++p) {
    for (int q = p; q < m.order(); ++q) {
      const long double value = m.stored(p, q);
      if (std::fabs(value) <= largest_entry) continue;
      const std::string entry =
          place + "entry (" + std::to_string(p + 1) + ", " + std::to_string(q + 1) + ") of " + built + " is ";
      if (!std::isfinite(value)) throw py::value_error(entry + entry_text(value) + ", not a finite number");
      throw py::value_error(entry + entry_text(value) + ", above " + largest_entry_text +
                            ", the largest magnitude for which the Jacobi method's arithmetic stays finite");
    }
  }
}

// Throws a ValueError when the method gave a value that is not finite.
void check_finite(const std::vector<long double>& values, const std::string& place) {
  for (const long double value : values) {
    if (std::isfinite(value)) continue;
    throw py::value_error(place + "the Jacobi method gave " + entry_text(value) +
                          ": a rotation's pivot and diagonal difference were so small (below 2^-8191, about "
                          "1.8e-2466) that their squares underflow the extended format");
  }
}

const char* built_name(char kind) {
  if (kind == 'Q') return "its signless Laplacian Q";
  if (kind == 'L') return "its Laplacian L";
  return "the matrix";
}

std::vector<py::object> spectra(const std::vector<long_array>& arrays, const std::string& matrix, int threads) {
  const char kind = spectrum_kind(matrix);
  const std::vector<square> read = squares_of(arrays);
  std::vector<symmetric_matrix> built;
  built.reserve(read.size());
  for (std::size_t g = 0; g < read.size(); ++g) {
    built.push_back(graph_matrix(read[g], kind));
    check_entry_range(built.back(), matrix_place(g, read.size()), built_name(kind));
  }
  std::vector<std::vector<long double>> found(read.size());
  {
    py::gil_scoped_release released;
    spectral::run_in_parallel(threads, static_cast<std::int64_t>(read.size()), [&](std::int64_t first, std::int64_t last) {
      for (std::int64_t k = first; k < last; ++k) {
        const auto g = static_cast<std::size_t>(k);
        found[g] = spectral::matrix::spectrum(built[g]);
      }
    });
  }
  std::vector<py::object> out;
  out.reserve(found.size());
  for (std::size_t g = 0; g < found.size(); ++g) {
    check_finite(found[g], matrix_place(g, found.size()));
    out.push_back(to_array(found[g]));
  }
  return out;
}

// The energy tool's computation on the Laplacian matrices as read:
// d = Two_Times_Edges / n, then the sum of |mu - d| in ascending order.
// With the energies, what the tool's rule finds wrong with each matrix ("" for
// a graph Laplacian), in the tool's words, for the caller to warn about.
py::tuple laplacian_energies(const std::vector<long_array>& arrays, int threads) {
  const std::vector<square> read = squares_of(arrays);
  std::vector<symmetric_matrix> laplacians;
  std::vector<std::string> problems;
  laplacians.reserve(read.size());
  for (std::size_t g = 0; g < read.size(); ++g) {
    laplacians.emplace_back(read[g].order, read[g].values);
    check_entry_range(laplacians.back(), matrix_place(g, read.size()), "the matrix");
    problems.push_back(spectral::energy::laplacian_problem(laplacians.back()));
  }
  std::vector<long double> energies(read.size());
  std::vector<std::vector<long double>> spectra_found(read.size());
  {
    py::gil_scoped_release released;
    spectral::run_in_parallel(threads, static_cast<std::int64_t>(read.size()), [&](std::int64_t first, std::int64_t last) {
      for (std::int64_t k = first; k < last; ++k) {
        const auto g = static_cast<std::size_t>(k);
        const symmetric_matrix& m = laplacians[g];
        spectra_found[g] = spectral::matrix::spectrum(m);
        energies[g] = spectral::matrix::energy_about_mean(spectra_found[g].data(), m.order(),
                                                          spectral::matrix::Two_Times_Edges(m));
      }
    });
  }
  for (std::size_t g = 0; g < read.size(); ++g) check_finite(spectra_found[g], matrix_place(g, read.size()));
  return py::make_tuple(to_array(energies), problems);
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

// A 0/1 adjacency matrix (checked in Python) as the search's graph.
spectral::graph6::graph graph_of(const byte_array& a) {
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
  return g;
}

// The spectra of the search's matrices (every letter with a spectrum), from
// 0/1 adjacency matrices: the x87 Jacobi spectra the search computes,
// rounded to 12 decimals.  A graph that is not connected has no D, DL or DQ:
// a ValueError naming its position.
std::vector<py::object> graph_spectra(const std::vector<byte_array>& arrays, const std::string& matrix, int threads) {
  const spectral::search::matrix_kind kind = search_kind(matrix, true);
  std::vector<spectral::graph6::graph> graphs;
  for (const byte_array& a : arrays) {
    const spectral::graph6::graph g = graph_of(a);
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
    for (const py::handle item : source) graphs_.push_back(graph_of(py::reinterpret_borrow<py::object>(item)));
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

// The isomorphic copies a search left out, as one UserWarning naming the
// first by the module's 0-based positions (the programs' numbers less 1).
void warn_about_copies(const spectral::search::isomorphic_copies& copies) {
  if (copies.found().empty()) return;
  const spectral::search::graph_copy& c = copies.found().front();
  const std::string first = std::to_string(c.first - 1);
  std::string text = "graph " + std::to_string(c.number - 1) + " is isomorphic to graph " + first +
                     ", a copy of it; left out (the answers name graph " + first + " once)";
  if (copies.found().size() > 1) {
    text += "; " + std::to_string(copies.found().size()) + " isomorphic copies of earlier graphs left out in all";
  }
  if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 1) != 0) throw py::error_already_set();
}

// Runs a search without the interpreter lock, over the input's distinct
// graphs (copies left out and warned about, as the program does) unless
// keep_copies.  Under D, DL and DQ a graph that is not connected is a
// ValueError naming it.
template <typename result_type, typename job_type>
result_type run_search(const py::object& source, spectral::search::matrix_kind kind, int threads, const job_type& job,
                       bool keep_copies = false) {
  search_input input(source);
  std::optional<spectral::search::graph_input> graphs;
  result_type found;
  {
    py::gil_scoped_release released;
    graphs.emplace(input.take());
    if (keep_copies) graphs->keep_copies();
    graphs->use_threads(threads);
    if (spectral::search::needs_connected(kind)) {
      graphs->leave_out_disconnected([](const spectral::search::input_graph& g) {
        throw spectral::error::in_input("", "graph " + std::to_string(g.number) + " is not connected: it has no distance matrix",
                                        g.line, g.number);
      });
    }
    found = job(*graphs, threads < 1 ? 1 : threads);
  }
  warn_about_copies(graphs->copies());
  return found;
}

// The toolkit's errors as Python's: a file operation the system refused is
// an OSError with its errno and file, as open() raises it (Python picks the
// subclass, FileNotFoundError and the like, from the errno); input that
// cannot be read is a ValueError, as a wrong argument is; any other failure
// a RuntimeError.
void translate_toolkit_errors(std::exception_ptr thrown) {
  try {
    if (thrown) std::rethrow_exception(thrown);
  } catch (const spectral::error& failure) {
    const spectral::error_kind kind = failure.kind();
    if (const int code = failure.system_code(); code != 0) {
      // A read the system refused is one whatever the toolkit makes of it.
      std::string message = failure.what();
      const std::string reason = std::strerror(code);
      if (message.find(reason) == std::string::npos) message += ": " + reason;
      const py::tuple arguments = py::make_tuple(code, message, failure.file());
      PyErr_SetObject(PyExc_OSError, arguments.ptr());
    } else if (kind == spectral::error_kind::input || kind == spectral::error_kind::usage) {
      PyErr_SetString(PyExc_ValueError, failure.what());
    } else {
      PyErr_SetString(PyExc_RuntimeError, failure.what());
    }
  }
}

// min= as the engines' floor: none for an empty array, else D plus the
// tools' tolerance (commands/below.h).
long double floor_of(const long_array& min) {
  if (min.size() == 0) return spectral::search::no_floor;
  if (min.size() != 1) throw py::value_error("one number was expected");
  return spectral::search::above_bound(min.data()[0]);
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

// below D (the tools' "less than": d < D - tolerance) or nearest K over the
// screened spectra of the input.
// The search runs over the groups of equal spectra, as the program's does,
// the pairs collected as they come, in order; over the screen where its
// proof holds, every exact spectrum otherwise, as the program does.
template <typename search_type>
numbered_pairs near_pairs(search::graph_input& in, search::matrix_kind kind, int threads, const search_type& find) {
  search::graph_names names(false);
  const auto answer = [&](const search::search_points& table) {
    search::check_table_size(table);
    const search::equal_spectra groups(table, threads);
    const search::kd_index index(groups);
    numbered_pairs out;
    find(groups, index, names, [&](const search::table_pair& p) {
      out.first.push_back(names.number(p.first));
      out.second.push_back(names.number(p.second));
      out.distance.push_back(p.distance);
    });
    return out;
  };
  if (!search::screen_applies(kind)) return answer(search::spectra_table(in, kind, threads, names));
  return answer(search::screened_spectra(in, kind, threads, names));
}

// above, farthest or between as the program answers them in one pass
// (commands/far_answers.h), no memory bound but the machine's.
numbered_pairs far_pairs(search::graph_input& in, int threads, const search::question& asked) {
  class collected : public search::pair_sink {
   public:
    void count(std::uint64_t) override {}
    void pair(const search::labelled_pair& p) override {
      out.first.push_back(p.first.number);
      out.second.push_back(p.second.number);
      out.distance.push_back(p.distance);
    }
    numbered_pairs out;
  } sink;
  search::answer_far_in_one_pass(asked, in, threads, std::numeric_limits<std::uint64_t>::max(), sink);
  return sink.out;
}

search::question far_question(search::command what, search::matrix_kind kind, const long_array& min) {
  search::question asked;
  asked.what = what;
  asked.matrix = kind;
  asked.min_given = min.size() != 0;
  if (asked.min_given) asked.min_distance = single_value(min);
  return asked;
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

numbered_neighbours neighbours_in(search::graph_input& in, search::matrix_kind kind, int threads, long double floor) {
  search::graph_names names(false);
  const search::spectra_table table(in, kind, threads, names);
  search::check_table_size(table);
  const search::kd_index index(table);
  const std::vector<search::nearest_mates> answers =
      search::neighbours_of(table, index, threads, search::single_process(), floor);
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

// Every graph's energy in input order: the energy command's tally, listing.
std::vector<long double> energies_in(search::graph_input& in, search::matrix_kind kind, int threads) {
  search::energy_answers_asked asked;
  asked.list = true;
  search::energy_tally tally(asked);
  search::tally_energies(in, kind, threads, false, search::input_share{}, tally);
  std::vector<long double> out;
  for (const search::graph_energy& e : tally.listed()) out.push_back(e.energy);
  return out;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  using spectral::search::graph_input;
  m.doc() = "The spectral toolkit's C++ computations (use the spectral_toolkit package).";
  m.attr("long_double_digits") = std::numeric_limits<long double>::digits;
  m.attr("max_record_order") = 32;
  m.attr("max_graph6_order") = spectral::graph6::max_order;
  py::register_exception_translator(&translate_toolkit_errors);
  add_module_facts(m);

  m.def("spectra", &spectra, py::arg("matrices"), py::arg("matrix"), py::arg("threads"));
  m.def("graph_spectra", &graph_spectra, py::arg("adjacency"), py::arg("matrix"), py::arg("threads"));
  m.def("laplacian_energies", &laplacian_energies, py::arg("laplacians"), py::arg("threads"));
  m.def("spectral_distance", &spectral_distance, py::arg("x"), py::arg("y"));
  m.def("decode_graph6", &decode_graph6, py::arg("line"));

  m.def("cospectral_classes", [](const py::object& source, const std::string& matrix, int threads, bool keep_copies) {
    const auto kind = search_kind(matrix);
    return run_search<std::vector<std::vector<std::int64_t>>>(
        source, kind, threads, [kind](graph_input& in, int workers) { return spectral::search::cospectral_classes(in, kind, workers); },
        keep_copies);
  });
  // D and WIDTH come as one-element longdouble arrays: a Python float would
  // lose the digits a long double read from text keeps.
  m.def("pairs_below", [](const py::object& source, const std::string& matrix, const long_array& value,
                          const long_array& min, int threads, bool keep_copies) {
    const auto kind = search_kind(matrix, true);
    const long double d = single_value(value);
    const long double floor = floor_of(min);
    return pair_arrays(run_search<numbered_pairs>(source, kind, threads, [&](graph_input& in, int workers) {
      return near_pairs(in, kind, workers, [&](const auto& groups, const auto& index, const auto& names, const auto& emit) {
        spectral::search::below_pairs(groups, index, names, d, workers, spectral::search::single_process(),
                                      std::numeric_limits<std::uint64_t>::max(), emit, floor);
      });
    }, keep_copies));
  });
  m.def("nearest_pairs", [](const py::object& source, const std::string& matrix, std::uint64_t k, const long_array& min,
                            int threads, bool keep_copies) {
    const auto kind = search_kind(matrix, true);
    const long double floor = floor_of(min);
    return pair_arrays(run_search<numbered_pairs>(source, kind, threads, [&](graph_input& in, int workers) {
      return near_pairs(in, kind, workers, [&](const auto& groups, const auto& index, const auto& names, const auto& emit) {
        spectral::search::nearest_pairs(groups, index, names, k, workers, spectral::search::single_process(), emit,
                                        floor);
      });
    }, keep_copies));
  });
  m.def("pairs_above", [](const py::object& source, const std::string& matrix, const long_array& value,
                          const long_array& min, int threads, bool keep_copies) {
    search::question asked = far_question(search::command::above, search_kind(matrix, true), min);
    asked.distance = single_value(value);
    return pair_arrays(run_search<numbered_pairs>(
        source, asked.matrix, threads, [&](graph_input& in, int workers) { return far_pairs(in, workers, asked); },
        keep_copies));
  });
  m.def("farthest_pairs", [](const py::object& source, const std::string& matrix, std::uint64_t k,
                             const long_array& min, int threads, bool keep_copies) {
    search::question asked = far_question(search::command::farthest, search_kind(matrix, true), min);
    asked.k = static_cast<std::int64_t>(std::min<std::uint64_t>(k, std::numeric_limits<std::int64_t>::max()));
    if (k == 0) return pair_arrays(numbered_pairs{});
    return pair_arrays(run_search<numbered_pairs>(
        source, asked.matrix, threads, [&](graph_input& in, int workers) { return far_pairs(in, workers, asked); },
        keep_copies));
  });
  m.def("pairs_between", [](const py::object& source, const std::string& matrix, const long_array& low,
                            const long_array& high, const long_array& min, int threads, bool keep_copies) {
    search::question asked = far_question(search::command::between, search_kind(matrix, true), min);
    asked.distance = single_value(low);
    asked.upper = single_value(high);
    if (asked.distance > asked.upper) throw py::value_error("the interval's ends must have a <= b");
    return pair_arrays(run_search<numbered_pairs>(
        source, asked.matrix, threads, [&](graph_input& in, int workers) { return far_pairs(in, workers, asked); },
        keep_copies));
  });
  m.def("neighbours", [](const py::object& source, const std::string& matrix, const long_array& min, int threads, bool keep_copies) {
    const auto kind = search_kind(matrix, true);
    const long double floor = floor_of(min);
    const auto found = run_search<numbered_neighbours>(
        source, kind, threads, [&](graph_input& in, int workers) { return neighbours_in(in, kind, workers, floor); },
        keep_copies);
    return py::make_tuple(integer_array(found.graphs), integer_array(found.offsets), integer_array(found.mates),
                          to_array(found.distances));
  });
  m.def("energies", [](const py::object& source, const std::string& matrix, int threads, bool keep_copies) {
    const auto kind = search_kind(matrix);
    if (!spectral::search::energy_applies(kind)) {
      throw py::value_error("kind must be \"A\", \"L\", \"Q\", \"S\" or \"D\", not \"" + matrix + "\"");
    }
    return to_array(run_search<std::vector<long double>>(
        source, kind, threads, [&](graph_input& in, int workers) { return energies_in(in, kind, workers); }, keep_copies));
  });
  m.def("histogram", [](const py::object& source, const std::string& matrix, const long_array& value, int threads, bool keep_copies) {
    const auto kind = search_kind(matrix, true);
    const long double width = single_value(value);
    if (!(width > 0) || !std::isfinite(width)) throw py::value_error("the bin width must be positive and finite");
    const spectral::search::histogram_bins h = run_search<spectral::search::histogram_bins>(
        source, kind, threads, [&](graph_input& in, int workers) { return histogram_in(in, kind, width, workers); },
        keep_copies);
    py::array_t<std::uint64_t> counts(static_cast<py::ssize_t>(h.counts.size()));
    std::copy(h.counts.begin(), h.counts.end(), counts.mutable_data());
    std::vector<long double> edges(h.counts.size() + 1);
    for (std::size_t k = 0; k < edges.size(); ++k) edges[k] = h.edge(static_cast<std::int64_t>(k));
    return py::make_tuple(to_array(edges), counts, h.pairs());
  });

  // The coefficients as Python's integers, read from their decimal digits:
  // exact at every order, beyond 64 bits too.
  m.def("characteristic_polynomial", [](const byte_array& a, const std::string& matrix) {
    const auto kind = search_kind(matrix);
    py::list coefficients;
    // N's coefficients are rational, "p/q" or "p" in lowest terms: each a
    // Fraction.
    const py::object fraction = py::module_::import("fractions").attr("Fraction");
    for (const std::string& c : spectral::search::characteristic_polynomial(graph_of(a), kind)) {
      if (kind == spectral::search::matrix_kind::normalized_laplacian) {
        coefficients.append(fraction(c));
      } else {
        coefficients.append(py::reinterpret_steal<py::object>(PyLong_FromString(c.c_str(), nullptr, 10)));
      }
    }
    return coefficients;
  });
  // (canonical graph6 forms of the mates, graphs compared); among None:
  // every graph the spectrum leaves possible, from nauty-geng.
  m.def("mates", [](const byte_array& a, const std::string& matrix, const py::object& among) {
    const auto kind = search_kind(matrix);
    const spectral::graph6::graph g = graph_of(a);
    const std::vector<spectral::search::mates_query> queries = {{g, kind}};
    std::vector<spectral::search::mates_found> found;
    if (among.is_none()) {
      py::gil_scoped_release released;
      found = spectral::search::mates_from_geng(queries, spectral::search::single_process());
    } else {
      // Copies among the candidates are one mate already, as in the program.
      found = run_search<std::vector<spectral::search::mates_found>>(
          among, kind, 1,
          [&](graph_input& in, int) {
            std::vector<spectral::graph6::graph> candidates;
            for (spectral::search::input_graph next; in.next(next);) candidates.push_back(next.g);
            return spectral::search::mates_among(queries, candidates, spectral::search::single_process());
          },
          true);
    }
    return py::make_tuple(found[0].mates, found[0].candidates);
  });
  // closest's engine for one graph: (names, distances), nearest first; a
  // name is the candidate's graph6 form from nauty-geng (among None), else
  // its number in `among` (the module makes it a position).
  m.def("closest", [](const byte_array& a, const std::string& matrix, std::uint64_t k, const py::object& among,
                      const long_array& min) {
    const spectral::search::closest_question asked{search_kind(matrix), k, floor_of(min)};
    const std::vector<spectral::graph6::graph> queries = {graph_of(a)};
    std::vector<std::vector<spectral::search::close_graph>> found;
    if (among.is_none()) {
      py::gil_scoped_release released;
      found = spectral::search::find_closest(queries, asked, nullptr, spectral::search::single_process());
    } else {
      found = run_search<std::vector<std::vector<spectral::search::close_graph>>>(
          among, asked.kind, 1, [&](graph_input& in, int) {
            return spectral::search::find_closest(queries, asked, &in, spectral::search::single_process());
          });
    }
    py::list names;
    std::vector<long double> distances;
    for (const spectral::search::close_graph& c : found[0]) {
      if (among.is_none()) {
        names.append(py::str(spectral::graph6::encode(c.g)));
      } else {
        names.append(py::int_(c.number));
      }
      distances.push_back(c.distance);
    }
    return py::make_tuple(names, to_array(distances));
  });
}
