/*
 * Stores a run's description as text in the working directory and later decides whether its
 * outputs can stand in for a new run. The writer and the parser share one fixed order of lines, so
 * a change to either needs the matching change in the other. A catalogue is identified by name,
 * length and hash, while the listed output files are checked by size alone. Failures while
 * hashing, sizing, removing or writing are thrown, whereas a manifest that does not fit comes back
 * as a reason in words.
 */
#include "run_manifest.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "error.h"
#include "file_io.h"

namespace spectral::console {

namespace {

constexpr const char* first_line = "spectral run manifest 1";

std::string text_of(const run_manifest& m) {
  std::ostringstream out;
  out << first_line << "\n"
      << "program " << m.program << "\n"
      << "catalogue " << m.catalogue << " " << m.fingerprint.size << " sha256:" << m.fingerprint.sha256 << "\n"
      << "pass " << (m.complete ? 1 : 0) << " " << m.kept << " " << m.skipped << " " << m.last_line << "\n"
      << "last_header " << m.last_header << "\n"
      << "result " << m.result << "\n";
  for (const auto& file : m.files) out << "file " << file.first << " " << file.second << "\n";
  out << "end\n";
  return out.str();
}

// Parses the manifest's text; false for anything but a whole manifest.
bool parse(const std::string& text, run_manifest& m) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != first_line) return false;
  std::string word;
  // Takes the next line and checks its first word, leaving the remaining values in `fields` for
  // the caller. The clear() matters: reading the last value of a line sets the end-of-file state,
  // which str() does not reset.
  auto item = [&](const char* key, std::istringstream& fields) {
    if (!std::getline(in, line)) return false;
    fields.clear();
    fields.str(line);
    return static_cast<bool>(fields >> word) && word == key;
  };
  std::istringstream fields;
  if (!item("program", fields) || !(fields >> m.program)) return false;
  std::string hash;
  if (!item("catalogue", fields) || !(fields >> m.catalogue >> m.fingerprint.size >> hash)) return false;
  if (hash.compare(0, 7, "sha256:") != 0) return false;
  m.fingerprint.sha256 = hash.substr(7);
  int complete = 0;
  if (!item("pass", fields) || !(fields >> complete >> m.kept >> m.skipped >> m.last_line)) return false;
  m.complete = complete == 1;
  // The header may be empty or hold blanks, so it is cut out by position instead of read with >>.
  // The key is 11 characters and its blank the 12th, so a line of exactly 12 gives an empty
  // header.
  if (!std::getline(in, line) || line.compare(0, 11, "last_header") != 0) return false;
  m.last_header = line.size() > 12 ? line.substr(12) : "";
  if (!item("result", fields) || !(fields >> m.result)) return false;
  m.files.clear();
  while (std::getline(in, line)) {
    if (line == "end") return true;
    fields.clear();
    fields.str(line);
    std::string name;
    std::uint64_t size = 0;
    if (!(fields >> word >> name >> size) || word != "file") return false;
    m.files.emplace_back(name, size);
  }
  return false;  // no "end": not a whole manifest
}

}  // namespace

catalogue_fingerprint fingerprint_of(const std::string& name) {
  const files::input_file file(name);
  sha256_ctx context;
  sha256_init(&context);
  std::vector<unsigned char> block(1 << 20);
  catalogue_fingerprint result;
  for (;;) {
    // `result.size` is both the next offset to read and the count so far, so the size and the hash
    // cover the same bytes.
    const std::size_t got = file.read_at(result.size, block.data(), block.size());
    if (got == 0) break;
    sha256_update(&context, got, block.data());
    result.size += got;
  }
  unsigned char digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  static const char hex[] = "0123456789abcdef";
  // High four bits first, so the byte 0xa7 is written as "a7".
  for (const unsigned char byte : digest) {
    result.sha256.push_back(hex[byte >> 4]);
    result.sha256.push_back(hex[byte & 15]);
  }
  return result;
}

void remove_run_manifest() {
  // A missing file (ENOENT) is already the wanted state, so it is not an error.
  if (::unlink(run_manifest_name) != 0 && errno != ENOENT) {
    throw error::from_errno(run_manifest_name, "cannot remove the manifest of an earlier run");
  }
}

std::vector<std::pair<std::string, std::uint64_t>> sizes_of(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::uint64_t>> sizes;
  for (const std::string& name : names) {
    struct stat status;
    if (::stat(name.c_str(), &status) != 0) throw error::from_errno(name, "cannot find the size");
    sizes.emplace_back(name, static_cast<std::uint64_t>(status.st_size));
  }
  return sizes;
}

void write_run_manifest(const run_manifest& manifest) {
  const std::string temporary = std::string(run_manifest_name) + ".tmp";
  const std::string text = text_of(manifest);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw error::from_errno(temporary, "cannot create");
  std::size_t done = 0;
  // write() may take only part of the text. Each turn resumes after the bytes already taken, and a
  // call interrupted by a signal is simply repeated.
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // The error is built before the clean-up, since close() and unlink() may overwrite errno.
      const error failure = error::from_errno(temporary, "cannot write");
      ::close(fd);
      ::unlink(temporary.c_str());
      throw failure;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // The text must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const error failure = error::from_errno(temporary, "cannot write");
    ::unlink(temporary.c_str());
    throw failure;
  }
  if (std::rename(temporary.c_str(), run_manifest_name) != 0) {
    const error failure = error::from_errno(run_manifest_name, "cannot rename the new manifest into place");
    ::unlink(temporary.c_str());
    throw failure;
  }
}

// `found` is filled by the parser before the comparisons, so it may hold data even when a reason
// is returned. An early-ended pass is no reason here; the caller sees it in `found.complete`.
std::string why_not_reusable(const std::string& program, const std::string& catalogue,
                             const catalogue_fingerprint& fingerprint, run_manifest& found) {
  std::ifstream in(run_manifest_name, std::ios::binary);
  if (!in) return std::string("there is no \"") + run_manifest_name + "\" (no finished run here)";
  std::ostringstream text;
  text << in.rdbuf();
  if (!parse(text.str(), found)) return std::string("\"") + run_manifest_name + "\" is not a whole manifest";
  if (found.program != program) return "the files were written by " + found.program;
  if (found.catalogue != catalogue || !(found.fingerprint == fingerprint)) {
    return "\"" + catalogue + "\" has changed since the files were written";
  }
  for (const auto& file : found.files) {
    struct stat status;
    if (::stat(file.first.c_str(), &status) != 0) return "\"" + file.first + "\" is missing";
    if (static_cast<std::uint64_t>(status.st_size) != file.second) {
      return "\"" + file.first + "\" has " + std::to_string(status.st_size) + " bytes, not the " +
             std::to_string(file.second) + " the run wrote";
    }
  }
  return "";
}

}  // namespace spectral::console
