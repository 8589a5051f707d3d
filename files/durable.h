// Whole files: written durably, read back whole or block by block, and
// appended to.  Every failure throws spectral::error (kind file) whose
// message names the file and gives the system's reason, as in
// "writing \"ck/.part-0000001-of-0000007.writing.node1.4242\" failed: No space left on device".
#ifndef SPECTRAL_FILES_DURABLE_H
#define SPECTRAL_FILES_DURABLE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace spectral::files {

// Writes dir/name so that it exists under that name only once all of it is
// on the disk: written to a temporary name in the same directory
// (".<name>.writing.<host>.<pid>", which no reader takes for the file),
// synced, renamed into place, and the directory synced so that the rename
// itself survives a crash.  A failed write removes the temporary file, and
// so does an interrupt (interrupt_cleanup.h) before the rename.
void write_durably(const std::string& dir, const std::string& name, const void* data, std::size_t size);

// Appends the whole of a file to out; false, with out unchanged, when no
// file has that name.  (After a failed read, out holds what was read.)
bool read_file_if_present(const std::string& name, std::vector<unsigned char>& out);
// The same for a file that must be there.
void read_file(const std::string& name, std::vector<unsigned char>& out);

// Hands every block of the file, in order, to take(bytes, count): for files
// too large to hold (an input hashed for its identity).
void for_each_block(const std::string& name, const std::function<void(const unsigned char*, std::size_t)>& take);

// Appends data to the file, which is created when it does not exist.
void append_to_file(const std::string& name, const void* data, std::size_t size);

}  // namespace spectral::files

#endif
