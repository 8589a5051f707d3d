// The module's facts from the C++ side: _core.version, _core.matrix_letters
// and _core.format_distance.
#ifndef SPECTRAL_PYTHON_MODULE_FACTS_H
#define SPECTRAL_PYTHON_MODULE_FACTS_H

#include <pybind11/pybind11.h>

void add_module_facts(pybind11::module_& m);

#endif
