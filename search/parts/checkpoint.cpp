#include "parts/checkpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fnv1a.h"
#include "parts/part_records.h"

namespace spectral::search::checkpoint {

namespace {

std::string hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string system_reason() { return std::strerror(errno); }

// Hands every block of the open file fd to take(bytes, count), then closes
// it; a failed read closes it too and throws, naming the file.
template <typename Take>
void read_blocks(int fd, const std::string& name, Take&& take) {
  std::vector<unsigned char> block(1 << 20);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const std::string reason = system_reason();
      ::close(fd);
      throw checkpoint_error("reading \"" + name + "\" failed: " + reason);
    }
    if (got == 0) break;
    take(block.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
}

// The size and hash of a file: its identity for the checkpoint.
std::string file_identity(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) throw checkpoint_error("cannot open \"" + name + "\": " + system_reason());
  std::uint64_t h = spectral::fnv1a_start;
  std::uint64_t size = 0;
  read_blocks(fd, name, [&](const unsigned char* bytes, std::size_t count) {
    h = spectral::fnv1a(bytes, count, h);
    size += count;
  });
  return std::to_string(size) + " bytes, FNV-1a " + hex(h);
}

std::string distance_text(long double d) {
  // 21 significant digits give every x87 value back exactly.
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", d);
  return text;
}

// Writes all of data to fd, or throws.
void write_all(int fd, const unsigned char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw checkpoint_error("writing \"" + name + "\" failed: " + system_reason());
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

// A file under its final name only once all of it is on the disk: written
// to a temporary name in the same directory, synced, renamed, and the
// directory synced so that the rename itself survives a crash.
void write_durably(const std::string& dir, const std::string& name, const byte_buffer& bytes) {
  char host[256] = "host";
  ::gethostname(host, sizeof host - 1);
  const std::string final_name = dir + "/" + name;
  const std::string temporary = dir + "/." + name + ".writing." + host + "." + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw checkpoint_error("cannot create \"" + temporary + "\": " + system_reason());
  try {
    write_all(fd, bytes.data(), bytes.size(), temporary);
    if (::fsync(fd) != 0) throw checkpoint_error("syncing \"" + temporary + "\" failed: " + system_reason());
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0) throw checkpoint_error("writing \"" + temporary + "\" failed: " + system_reason());
  if (::rename(temporary.c_str(), final_name.c_str()) != 0) {
    throw checkpoint_error("cannot rename \"" + temporary + "\" to \"" + final_name + "\": " + system_reason());
  }
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd < 0 || ::fsync(dir_fd) != 0) {
    const std::string reason = system_reason();
    if (dir_fd >= 0) ::close(dir_fd);
    throw checkpoint_error("syncing the directory \"" + dir + "\" failed: " + reason);
  }
  ::close(dir_fd);
}

// The whole of a file; false when it does not exist.
bool read_file(const std::string& name, byte_buffer& out) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw checkpoint_error("cannot open \"" + name + "\": " + system_reason());
  }
  out.clear();
  read_blocks(fd, name, [&](const unsigned char* bytes, std::size_t count) { out.insert(out.end(), bytes, bytes + count); });
  return true;
}

std::vector<std::string> words_of(const std::string& description) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < description.size()) {
    std::size_t end = description.find('\n', at);
    if (end == std::string::npos) end = description.size();
    const std::string line = description.substr(at, end - at);
    if (line.rfind("word ", 0) == 0) words.push_back(line.substr(5));
    at = end + 1;
  }
  return words;
}

// The run's command line as one line, for messages.
std::string shown(const std::string& description) {
  std::string line;
  for (const std::string& w : words_of(description)) line += (line.empty() ? "" : " ") + w;
  return line;
}

}  // namespace

std::string describe_run(const run_request& chosen) {
  std::vector<std::string> words;
  switch (chosen.what) {
    case command::cospectral: words = {"cospectral"}; break;
    case command::below: words = {"below", distance_text(chosen.distance)}; break;
    case command::nearest: words = {"nearest", std::to_string(chosen.k)}; break;
    case command::neighbours: words = {"neighbours"}; break;
    case command::histogram: words = {"histogram", distance_text(chosen.distance)}; break;
  }
  words.insert(words.end(), {"--matrix", matrix_letter(chosen.matrix), "--names",
                             chosen.names == naming::graph6 ? "graph6" : "number", "--parts",
                             std::to_string(chosen.parts)});
  if (chosen.list) words.push_back("--list");
  if (chosen.count_only) words.push_back("--count");
  std::string input;
  if (chosen.geng_order > 0) {
    words.insert(words.end(), {"--geng", std::to_string(chosen.geng_order)});
    input = "nauty-geng";
  } else {
    if (chosen.format == input_format::catalogue) words.push_back("--catalogue");
    words.push_back(chosen.input);
    input = file_identity(chosen.input);
  }
  std::string description = "spectral_search run\n";
  for (const std::string& w : words) {
    if (w.find('\n') != std::string::npos) throw checkpoint_error("a file name with a line break cannot be checkpointed");
    description += "word " + w + "\n";
  }
  return description + "input " + input + "\n";
}

std::vector<std::string> command_words(const std::string& description) { return words_of(description); }

std::string part_path(const std::string& dir, int k, int m) {
  char name[64];
  std::snprintf(name, sizeof name, "/part-%07d-of-%07d", k, m);
  return dir + name;
}

void claim(const std::string& dir, const std::string& description) {
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    throw checkpoint_error("cannot create the checkpoint directory \"" + dir + "\": " + system_reason());
  }
  byte_buffer there;
  if (read_file(dir + "/run", there)) {
    const std::string recorded(there.begin(), there.end());
    if (recorded != description) {
      const bool same_words = shown(recorded) == shown(description);
      throw checkpoint_error("the checkpoint \"" + dir + "\" belongs to another run (" + shown(recorded) +
                             (same_words ? ", on other input" : "") + "); give this run its own directory");
    }
    return;
  }
  write_durably(dir, "run", byte_buffer(description.begin(), description.end()));
}

std::string read_description(const std::string& dir) {
  byte_buffer there;
  if (!read_file(dir + "/run", there)) throw checkpoint_error("\"" + dir + "\" holds no checkpoint (no file \"run\")");
  return std::string(there.begin(), there.end());
}

void write_part(const std::string& dir, const std::string& description, int k, int m, const part& finished) {
  byte_buffer bytes(magic, magic + magic_size);
  const auto put = [&](std::uint64_t v) {
    bytes.resize(bytes.size() + 8);
    records::put_u64(bytes.data() + bytes.size() - 8, v);
  };
  put(description.size());
  bytes.insert(bytes.end(), description.begin(), description.end());
  put(static_cast<std::uint64_t>(k));
  put(static_cast<std::uint64_t>(m));
  put(finished.graphs);
  put(finished.records.size());
  bytes.insert(bytes.end(), finished.records.begin(), finished.records.end());
  put(spectral::fnv1a(bytes.data(), bytes.size()));
  const std::string path = part_path(dir, k, m);
  write_durably(dir, path.substr(path.rfind('/') + 1), bytes);
}

bool has_part(const std::string& dir, int k, int m) {
  struct stat info;
  return ::stat(part_path(dir, k, m).c_str(), &info) == 0;
}

part read_part(const std::string& dir, const std::string& description, int k, int m) {
  const std::string path = part_path(dir, k, m);
  byte_buffer bytes;
  if (!read_file(path, bytes)) throw checkpoint_error("\"" + path + "\" is missing");
  const auto damaged = [&](const char* why) { return checkpoint_error("\"" + path + "\" is damaged: " + why); };
  std::size_t at = 0;
  const auto take = [&]() {
    if (bytes.size() - at < 8) throw damaged("it is cut short");
    at += 8;
    return records::get_u64(bytes.data() + at - 8);
  };
  if (bytes.size() < magic_size + 8 || std::memcmp(bytes.data(), magic, magic_size) != 0) {
    throw damaged("not a part file of spectral_search");
  }
  at = magic_size;
  if (spectral::fnv1a(bytes.data(), bytes.size() - 8) != records::get_u64(bytes.data() + bytes.size() - 8)) {
    throw damaged("its checksum does not match");
  }
  const std::uint64_t description_size = take();
  if (description_size > bytes.size() - at) throw damaged("it is cut short");
  const std::string recorded(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + description_size));
  at += description_size;
  if (recorded != description) {
    throw checkpoint_error("\"" + path + "\" belongs to another run (" + shown(recorded) + ")");
  }
  if (take() != static_cast<std::uint64_t>(k) || take() != static_cast<std::uint64_t>(m)) {
    throw damaged("it holds another part than its name says");
  }
  part found;
  found.graphs = take();
  const std::uint64_t size = take();
  if (size != bytes.size() - at - 8) throw damaged("its records do not fill it");
  found.records.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return found;
}

std::vector<std::pair<int, int>> parts_in(const std::string& dir) {
  std::vector<std::pair<int, int>> found;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) throw checkpoint_error("cannot read the directory \"" + dir + "\": " + system_reason());
  while (const dirent* entry = ::readdir(listing)) {
    int k = 0;
    int m = 0;
    char rest = 0;
    if (std::sscanf(entry->d_name, "part-%d-of-%d%c", &k, &m, &rest) == 2) found.emplace_back(k, m);
  }
  ::closedir(listing);
  return found;
}

}  // namespace spectral::search::checkpoint
