/*
 * Turns the command line into a result the program acts on: go on, with or without reuse, or end
 * with a given status. Arguments are taken from left to right, and the first one that ends the
 * program decides the outcome. The shared tail of the help text describes the same options and
 * statuses, so the two must change together.
 */
#include "program_arguments.h"

#include <cstdio>
#include <cstring>

namespace spectral::console {

const char* const toolkit_version = SPECTRAL_TOOLKIT_VERSION;

namespace {
program_arguments finished(int status) {
  program_arguments result;
  result.finished = true;
  result.status = status;
  return result;
}

program_arguments printed(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The flush forces buffered text out, so that a failed write, on a full disk for instance, shows
  // up in the status; ferror also catches a failure that fwrite met earlier.
  return finished(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2);
}
}  // namespace

// With "--reuse --help" the help is printed and the returned result has reuse false, since it is
// built afresh; an unknown argument before --help gives status 1 instead.
program_arguments read_program_arguments(const program_command_line& line, int argc, char** argv) {
  program_arguments result;
  for (int k = 1; k < argc; ++k) {
    const char* argument = argv[k];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return printed(line.help);
    if (std::strcmp(argument, "--version") == 0) {
      return printed(std::string(line.name) + " (spectral graph toolkit) " + toolkit_version + "\n");
    }
    // For a program that does not take it, --reuse falls through to the unknown-argument message.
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

std::string run_program_help_tail(const std::string& name) {
  return "Options:\n"
         "  --reuse     go straight to the menu when the files in the directory were\n"
         "              written by " + name + " from this very catalogue\n"
         "              (run_manifest.txt tells); otherwise say why and run every pass\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Environment: SPECTRAL_SORT_CHUNK_RECORDS, the records the sort holds in\n"
         "memory at a time (default 10000000, 32 bytes each).\n"
         "\n"
         "Exit status: 0 after the menu's exit; 1 for a bad command line or a\n"
         "catalogue that cannot be opened (no file touched); 2 when a file cannot\n"
         "be read or written; 3 when everything was done but the catalogue was not\n"
         "read to its end or graphs were skipped (standard error says how far).\n";
}

}  // namespace spectral::console
