/*
 * Takes one command from argument parsing to exit status. The options are parsed first and a help
 * request is answered at once; otherwise dispatch builds the input and output and calls the
 * command, and standard exceptions from it come back to run to become messages.
 */
#include "run.h"

#include <cstdio>
#include <exception>
#include <new>

#include "cospectral.h"
#include "pair_commands.h"

namespace spectral_search {

namespace {

constexpr const char* program = "spectral_search";

void dispatch(const options& chosen) {
  graph_input input(chosen.input, chosen.format);
  result_output out;
  switch (chosen.what) {
    case command::cospectral:
      run_cospectral(chosen, input, chosen.threads, out);
      break;
    case command::below:
    case command::nearest:
    case command::neighbours:
    case command::histogram:
      run_pair_command(chosen, input, chosen.threads, out);
      break;
  }
  // Closed within run's try block, so a standard exception thrown here also ends in status 2.
  out.close();
}

}  // namespace

int run(int argc, const char* const* argv) {
  options chosen;
  try {
    chosen = parse_options(argc, argv);
  } catch (const usage_error& error) {
    std::fprintf(stderr, "%s: %s\n%s", program, error.what(), usage_text);
    return 1;
  }
  if (chosen.help) {
    std::fputs(usage_text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  try {
    dispatch(chosen);
  } catch (const std::bad_alloc&) {
    // Flushed first so that output already produced comes before the message.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: out of memory\n", program);
    return 2;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 2;
  }
  return 0;
}

}  // namespace spectral_search
