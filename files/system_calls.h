// The two system calls every file of the files library retries the same
// way, for its own use: open past EINTR, and write all of a buffer.
#ifndef SPECTRAL_FILES_SYSTEM_CALLS_H
#define SPECTRAL_FILES_SYSTEM_CALLS_H

#include <cstddef>
#include <string>

namespace spectral::files {

// open(2) with O_CLOEXEC added (mode 0644 for a new file), tried again
// when a signal interrupts it; the descriptor, or -1 with errno set.
int open_retrying(const std::string& name, int flags);

// Writes all of data to fd; returns 0 or the errno of the failure (EIO for
// a write that took nothing).
int write_all(int fd, const void* data, std::size_t size);

}  // namespace spectral::files

#endif
