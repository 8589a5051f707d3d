// The checkpoint of a split run: a directory holding the description of
// the run ("run") and one file per finished part, each written to a
// temporary name, synced, renamed into place and the directory synced, so
// that a part file present is a part finished, whatever moment the run was
// killed at.
//
// A writer killed before its rename leaves its temporary file (a name
// starting with '.'), which is never read: other writers of a job array may
// be at work beside it, so nothing removes it but a person.
//
// The description names the command with its argument and options (in a
// canonical form), the number of parts and the input (a file's size and
// hash, or nauty-geng's order): a checkpoint whose description differs from
// the run's is refused, never mixed in.
//
// A part file, little-endian:
//   magic             8 bytes  "SSPART01"
//   description size  8 bytes  then the description
//   part              8 bytes  0 .. parts - 1
//   parts             8 bytes
//   graphs            8 bytes  the records that follow
//   records size      8 bytes  then the records (part_records.h)
//   checksum          8 bytes  FNV-1a of every byte before it
#ifndef SPECTRAL_SEARCH_PARTS_CHECKPOINT_H
#define SPECTRAL_SEARCH_PARTS_CHECKPOINT_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cluster/cluster.h"
#include "parts/run_request.h"

namespace spectral::search::checkpoint {

constexpr char magic[9] = "SSPART01";
constexpr std::size_t magic_size = 8;

// A checkpoint that cannot be used for this run; the message says why.
class checkpoint_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The canonical description of a split run of `chosen` (whose parts are
// already decided).  Reads the input file once, for its hash.
std::string describe_run(const run_request& chosen);
// The command line a description was made from, as words after the
// program's name (the program parses them back into its run).
std::vector<std::string> command_words(const std::string& description);

// The file name of part k of m inside a checkpoint directory.
std::string part_path(const std::string& dir, int k, int m);

// Creates dir if needed and records the run's description in it, or checks
// that the one there is the same; throws checkpoint_error when it is not.
void claim(const std::string& dir, const std::string& description);
// The description recorded in dir; throws checkpoint_error when there is none.
std::string read_description(const std::string& dir);

struct part {
  std::uint64_t graphs = 0;
  byte_buffer records;
};

// Records part k of m durably.
void write_part(const std::string& dir, const std::string& description, int k, int m, const part& finished);
// Whether part k of m is recorded in dir.
bool has_part(const std::string& dir, int k, int m);
// Part k of m as recorded in dir; throws checkpoint_error when the file is
// damaged or belongs to another run.
part read_part(const std::string& dir, const std::string& description, int k, int m);

// The parts recorded in dir, as (k, m), in no particular order.
std::vector<std::pair<int, int>> parts_in(const std::string& dir);

}  // namespace spectral::search::checkpoint

#endif
