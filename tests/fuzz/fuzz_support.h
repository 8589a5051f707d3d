// Helpers shared by the fuzz targets: a private working directory for the
// passes that read and write fixed file names, and a loud stop for a broken
// invariant (libFuzzer and the replay driver both report an abort).
#ifndef TESTS_FUZZ_FUZZ_SUPPORT_H
#define TESTS_FUZZ_FUZZ_SUPPORT_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// From the sanitizer runtime when it is linked in: writes to the stream the
// sanitizers report on, which libFuzzer keeps open after closing stderr.
extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

namespace fuzz_support {

inline std::string& privateDirectory() {
  static std::string path;
  return path;
}

// Moves the process, once, into a fresh directory under $TMPDIR (or /tmp),
// so that "graphs.txt", "array.dat" and the reports never touch the
// directory the fuzzer was started in.  The directory goes at exit.
inline void enterPrivateDirectory() {
  if (!privateDirectory().empty()) return;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/spectral_fuzz_XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("fuzz target: cannot make its working directory");
    std::abort();
  }
  privateDirectory() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(privateDirectory(), ignored);
  });
}

[[noreturn]] inline void fail(const char* what) {
  const std::string text = std::string("fuzz target: invariant broken: ") + what;
  if (__sanitizer_report_error_summary != nullptr) __sanitizer_report_error_summary(text.c_str());
  std::fprintf(stderr, "%s\n", text.c_str());
  std::abort();
}

inline void require(bool condition, const char* what) {
  if (!condition) fail(what);
}

}  // namespace fuzz_support

#endif
