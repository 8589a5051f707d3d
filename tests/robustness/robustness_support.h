// What the robustness tests share: catalogues built from small pieces and
// random graphs, the stored records read back, the temporary files looked
// for, and a small tmpfs mounted over a working directory.
#ifndef TESTS_ROBUSTNESS_ROBUSTNESS_SUPPORT_H
#define TESTS_ROBUSTNESS_ROBUSTNESS_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "program_runner.h"

namespace robustness {

// A catalogue entry: the header line, then the single edge 0 1 / 1 0.
std::string edgeEntry(const std::string& header);
// `count` random graphs of the given order (edges with probability 1/2,
// a fixed seed), headed "<k>, n = <order>" for k = 1 ... count.  With
// `laplacian`, each matrix is written as D - A (the energy tool's input).
std::string randomCatalogue(int count, int order, unsigned seed, bool laplacian = false);

// The graph numbers of the records of an "array.dat", in file order; the
// size must be a whole number of records.
std::vector<std::int32_t> storedGraphNumbers(const std::string& array, std::size_t record_size);

// The temporary files of the sort ("sort_chunk_<c>.tmp") in the directory.
std::vector<std::string> temporaryFiles(const test_support::work_dir& dir);

// The file that "<tool>: \"<file>\": ..." on standard error names, or ""
// when no such message is there.
std::string fileNamedInError(const std::string& err, const std::string& tool);

// A tmpfs of a given size (bytes, rounded up to pages) and number of inodes
// mounted over a working directory for the life of the object, so that the
// program meets a full disk.  The directory must be empty; the mount is
// gone (and its files with it) when the object is destroyed, which must be
// before the work_dir is.
class small_disk {
 public:
  small_disk(const test_support::work_dir& dir, std::uint64_t bytes, std::uint64_t inodes = 0);
  ~small_disk();
  small_disk(const small_disk&) = delete;
  small_disk& operator=(const small_disk&) = delete;

  bool mounted() const { return mounted_; }
  // Why mounting failed, for the skip message.
  const std::string& failure() const { return failure_; }
  // Fills the disk with a file "filler" until it is full, then gives back
  // `bytes_left` (rounded down to pages).
  void fillLeaving(std::uint64_t bytes_left) const;

 private:
  std::string path_;
  bool mounted_ = false;
  std::string failure_;
};

// Whether this machine lets the tests mount a tmpfs; the reason if not.
bool canMountTmpfs(std::string& reason);

constexpr std::uint64_t page = 4096;
inline std::uint64_t pagesFor(std::uint64_t bytes) { return (bytes + page - 1) / page; }

}  // namespace robustness

#endif
