// The error of a failed system call on a file, for the files library's own
// use: `message` (which names the file) followed by ": " and the system's
// reason for `code`, kind file, the code kept.
#ifndef SPECTRAL_FILES_SYSTEM_FAILURE_H
#define SPECTRAL_FILES_SYSTEM_FAILURE_H

#include <cstring>
#include <string>

#include "error.h"

namespace spectral::files {

inline error system_failure(const std::string& file, const std::string& message, int code) {
  return error::with_message(error_kind::file, file, message + ": " + std::strerror(code), code);
}

// The file's name as messages quote it.
inline std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace spectral::files

#endif
