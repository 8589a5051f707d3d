#include "program_arguments.h"

#include <cstdio>
#include <cstring>

namespace spectral::console {

const char* const toolkit_version = "1.1";

namespace {
program_arguments finished(int status) {
  program_arguments result;
  result.finished = true;
  result.status = status;
  return result;
}

program_arguments printed(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return finished(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2);
}
}  // namespace

program_arguments read_program_arguments(const program_command_line& line, int argc, char** argv) {
  program_arguments result;
  for (int k = 1; k < argc; ++k) {
    const char* argument = argv[k];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return printed(line.help);
    if (std::strcmp(argument, "--version") == 0) {
      return printed(std::string(line.name) + " (spectral graph toolkit) " + toolkit_version + "\n");
    }
    if (line.takes_reuse && std::strcmp(argument, "--reuse") == 0) {
      result.reuse = true;
      continue;
    }
    std::fprintf(stderr, "%s: unknown argument \"%s\"; the catalogue's name is fixed (see %s --help)\n", line.name,
                 argument, line.name);
    return finished(1);
  }
  return result;
}

}  // namespace spectral::console
