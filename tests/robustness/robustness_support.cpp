/*
 * Writes graph matrices as catalogue text, picks single facts out of what a program left behind
 * (record numbers, file names, a quoted name in a message), and brings about a full disk. The disk
 * part has an order of calls: canMountTmpfs tells whether a mount can work at all, small_disk then
 * makes the mount, and fillLeaving uses up its space. A failed mount is kept in the object instead
 * of thrown, so mounted() has to be asked before filling.
 */
#include "robustness_support.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

namespace robustness {

std::string edgeEntry(const std::string& header) { return header + "\n0 1\n1 0\n"; }

std::string randomCatalogue(int count, int order, unsigned seed, bool laplacian) {
  std::mt19937 random(seed);
  std::string text;
  // One matrix serves all graphs: each round overwrites the diagonal and both halves, so nothing
  // carries over from the previous graph.
  std::vector<std::vector<int>> a(order, std::vector<int>(order));
  for (int k = 1; k <= count; ++k) {
    for (int i = 0; i < order; ++i) {
      a[i][i] = 0;
      for (int j = i + 1; j < order; ++j) a[i][j] = a[j][i] = static_cast<int>(random() & 1u);
    }
    text += std::to_string(k) + ", n = " + std::to_string(order) + "\n";
    for (int i = 0; i < order; ++i) {
      int degree = 0;
      for (int j = 0; j < order; ++j) degree += a[i][j];
      for (int j = 0; j < order; ++j) {
        // The single edge of order 2 gives rows "1 -1" and "-1 1" as a Laplacian, so each row sums
        // to zero.
        const int value = !laplacian ? a[i][j] : i == j ? degree : -a[i][j];
        text += std::to_string(value) + (j + 1 < order ? " " : "\n");
      }
    }
  }
  return text;
}

std::vector<std::int32_t> storedGraphNumbers(const std::string& array, std::size_t record_size) {
  if (array.size() % record_size != 0) throw std::runtime_error("array.dat is not a whole number of records");
  std::vector<std::int32_t> numbers;
  for (std::size_t at = 0; at < array.size(); at += record_size) {
    std::uint32_t bits = 0;
    // The number is the record's first four bytes, lowest byte first: 02 01 00 00 gives 258.
    // record_size must therefore be at least 4.
    for (int b = 3; b >= 0; --b) bits = bits << 8 | static_cast<unsigned char>(array[at + b]);
    numbers.push_back(static_cast<std::int32_t>(bits));
  }
  return numbers;
}

std::vector<std::string> temporaryFiles(const test_support::work_dir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.names()) {
    if (name.rfind("sort_chunk_", 0) == 0 || name.find(".tmp") != std::string::npos) found.push_back(name);
  }
  return found;
}

std::string fileNamedInError(const std::string& err, const std::string& tool) {
  const std::string prefix = tool + ": \"";
  const std::size_t at = err.find(prefix);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + prefix.size();
  const std::size_t end = err.find('"', begin);
  return end == std::string::npos ? "" : err.substr(begin, end - begin);
}

small_disk::small_disk(const test_support::work_dir& dir, std::uint64_t bytes, std::uint64_t inodes)
    : path_(dir.path()) {
  std::string options = "size=" + std::to_string(bytes);
  // With inodes at 0 the option is left out and tmpfs applies its own default limit.
  if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    failure_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
  }
}

small_disk::~small_disk() {
  // MNT_DETACH takes the mount out of the tree even while a file on it is still open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

// Call it only when mounted() is true; otherwise the loop fills the file system that holds the
// directory.
void small_disk::fillLeaving(std::uint64_t bytes_left) const {
  const std::string name = path_ + "/filler";
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + name + ": " + std::strerror(errno));
  static const std::vector<char> block(1 << 16, 'f');
  std::uint64_t size = 0;
  for (;;) {
    const ssize_t written = ::write(fd, block.data(), block.size());
    if (written <= 0) break;
    size += static_cast<std::uint64_t>(written);
  }
  // Giving back 10000 bytes frees two pages, 8192 bytes. A filler no larger than that is cut to
  // nothing.
  const std::uint64_t give_back = bytes_left / page * page;
  const std::uint64_t kept = size > give_back ? size - give_back : 0;
  const int truncated = ::ftruncate(fd, static_cast<off_t>(kept));
  ::close(fd);
  if (truncated != 0) throw std::runtime_error("cannot truncate " + name);
}

bool canMountTmpfs(std::string& reason) {
  // -1 means not tried yet; later calls reuse the first answer and its reason.
  static int known = -1;
  static std::string why;
  if (known < 0) {
    char pattern[] = "/tmp/robustness_mount_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      why = std::string("mkdtemp: ") + std::strerror(errno);
      known = 0;
    } else {
      known = ::mount("tmpfs", pattern, "tmpfs", 0, "size=4096") == 0 ? 1 : 0;
      if (known == 1) {
        ::umount2(pattern, MNT_DETACH);
      } else {
        why = std::string("mount -t tmpfs: ") + std::strerror(errno);
      }
      ::rmdir(pattern);
    }
  }
  reason = why;
  return known == 1;
}

}  // namespace robustness
