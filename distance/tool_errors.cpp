#include "tool_errors.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

std::unique_ptr<catalogue_input> openCatalogue(const char* tool_name, const char* catalogue_name) {
  try {
    std::unique_ptr<catalogue_input> catalogue = std::make_unique<catalogue_input>(catalogue_name);
    // A catalogue that opens but cannot be read at all (a directory, say) is
    // refused here too, before any output file is created or truncated.
    catalogue->stream().rdbuf()->sgetc();
    catalogue->check();
    return catalogue;
  } catch (const file_error&) {
    const int code = errno;
    char* cwd = ::getcwd(nullptr, 0);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: cannot open the catalogue \"%s\" in %s: %s\n", tool_name, catalogue_name,
                 cwd != nullptr ? cwd : "the working directory", std::strerror(code));
    std::free(cwd);
    return nullptr;
  }
}

int reportFileError(const char* tool_name, const file_error& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", tool_name, error.what());
  return 2;
}
