// What the module states about the toolkit from the C++ side, so that
// Python never repeats it: the version, the matrix letters and what each
// one serves, and the programs' text of a distance.
#include "module_facts.h"

#include <pybind11/numpy.h>

#include <string>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/matrix_kind.h"
#include "program_arguments.h"

namespace py = pybind11;

namespace {

using spectral::search::matrix_kind;

// What a letter serves, by the module's function families:
//   "classes"     cospectral_classes (every letter: AC is decided by its
//                 two polynomials)
//   "spectrum"    spectrum, distance and the distance searches (a
//                 spectrum: all but AC)
//   "polynomial"  characteristic_polynomial (one polynomial: all but AC;
//                 N's coefficients are fractions)
//   "energy"      energies (the spread of A, L, Q or S about trace/n)
//   "mates"       mates (the candidates from geng by what the spectrum
//                 fixes: A, L, Q and S)
//   "given"       a matrix given as is, read as the distance tools read a
//                 catalogue: A, or L and Q built from it
py::tuple uses_of(matrix_kind kind) {
  py::list uses;
  uses.append("classes");
  if (spectral::search::has_spectrum(kind)) uses.append("spectrum");
  if (spectral::search::has_spectrum(kind)) uses.append("polynomial");
  if (spectral::search::energy_applies(kind)) uses.append("energy");
  if (spectral::search::mates_apply(kind)) uses.append("mates");
  if (kind == matrix_kind::adjacency || kind == matrix_kind::laplacian || kind == matrix_kind::signless_laplacian) {
    uses.append("given");
  }
  return py::tuple(uses);
}

}  // namespace

void add_module_facts(py::module_& m) {
  m.attr("version") = spectral::console::toolkit_version;
  py::list letters;
  for (const spectral::search::matrix_letter_entry& e : spectral::search::matrix_letters) {
    letters.append(py::make_tuple(e.letter, uses_of(e.kind)));
  }
  m.attr("matrix_letters") = py::tuple(letters);
  // A one-element longdouble array, so that no digit is lost on the way.
  m.def("format_distance", [](const py::array_t<long double, py::array::c_style | py::array::forcecast>& value) {
    if (value.size() != 1) throw py::value_error("one number was expected");
    char text[64];
    return std::string(text, spectral::search::format_distance(value.data()[0], text));
  }, py::arg("value"));
}
