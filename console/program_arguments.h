// The command line of the four spectral programs: --help, --version and the
// options a program declares (--reuse); anything else is a usage error that
// ends the program with status 1 before it touches any file.
#ifndef SPECTRAL_CONSOLE_PROGRAM_ARGUMENTS_H
#define SPECTRAL_CONSOLE_PROGRAM_ARGUMENTS_H

#include <string>

namespace spectral::console {

// The toolkit's version, as --version prints it.
extern const char* const toolkit_version;

// What a program's command line may hold, from the program's own data.
struct program_command_line {
  const char* name;       // the program's name, the prefix of its messages
  std::string help;       // the whole --help text
  bool takes_reuse;       // accepts --reuse
};

struct program_arguments {
  bool reuse = false;     // --reuse was given
  bool finished = false;  // --help, --version or a usage error: end with `status`
  int status = 0;
};

// The end of every run program's --help text: the options, the environment
// and the exit statuses.
std::string run_program_help_tail(const std::string& name);

// Reads the arguments.  --help and --version print on standard output
// (finished, status 0, or 2 when standard output fails); an unknown
// argument is reported on standard error (finished, status 1).
program_arguments read_program_arguments(const program_command_line& line, int argc, char** argv);

}  // namespace spectral::console

#endif
