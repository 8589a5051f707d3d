/*
 * Opens the catalogue, forces a first read, and rewords a failure so that it names the file and
 * the working directory.
 */
#include "open_catalogue.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "error.h"

namespace spectral::catalogue {

std::unique_ptr<files::catalogue_input> open_catalogue(const char* catalogue_name) {
  try {
    std::unique_ptr<files::catalogue_input> catalogue = std::make_unique<files::catalogue_input>(catalogue_name);
    // sgetc fills the buffer without consuming the byte, so the caller still reads from the start.
    catalogue->stream().rdbuf()->sgetc();
    catalogue->check();
    return catalogue;
  } catch (const error& e) {
    // Given a null buffer, getcwd allocates the string, hence the free below.
    char* cwd = ::getcwd(nullptr, 0);
    const std::string where = cwd != nullptr ? cwd : "the working directory";
    std::free(cwd);
    throw error::with_message(error_kind::no_catalogue, catalogue_name,
                              "cannot open the catalogue \"" + std::string(catalogue_name) + "\" in " + where + ": " +
                                  std::strerror(e.system_code()),
                              e.system_code());
  }
}

}  // namespace spectral::catalogue
