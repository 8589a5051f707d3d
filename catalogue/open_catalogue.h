// Opening a program's catalogue before anything else is touched.
#ifndef SPECTRAL_CATALOGUE_OPEN_CATALOGUE_H
#define SPECTRAL_CATALOGUE_OPEN_CATALOGUE_H

#include <memory>

#include "file_io.h"

namespace spectral::catalogue {

// Opens the catalogue and reads its first byte, so that a catalogue that
// opens but cannot be read at all (a directory, say) is refused here too,
// before any output file is created or truncated.  Throws spectral::error of
// kind no_catalogue, naming the file and the working directory.
std::unique_ptr<files::catalogue_input> open_catalogue(const char* catalogue_name);

}  // namespace spectral::catalogue

#endif
