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
// the run's is refused, never mixed in.  It is text, a line each:
//   "spectral_search run"     description_head
//   "word W"                  each word of the command line, in order
//   "input I"                 "N bytes, FNV-1a H" of a file (H 16 hex
//                             digits), or "nauty-geng"
//   "format F"                format_version, last, so that the lines
//                             before stand where descriptions written
//                             before it hold them
// A description with no format line is of format 1: a run before the
// isomorphic copies of an earlier graph were left out of the input, whose
// parts may hold them; one of another format than this program's is
// refused as such, before any other difference.
//
// A part file, little-endian, every number 8 bytes (byte_layout.h):
//   magic             at 0                        "SSPART01"
//   description size  at description_size_offset
//   description       from description_offset
//   then, from the description's end d:
//   part              at d + part_field           0 .. parts - 1
//   parts             at d + parts_field
//   graphs            at d + graphs_field         the records that follow
//   records size      at d + records_size_field
//   records           from d + records_field      (part_records.h; for energy
//                                                 the part's tally, energies.h)
//   checksum          the last checksum_bytes     FNV-1a of every byte before it
//
// Every failure throws spectral::error: of kind failure for a checkpoint
// that is not this run's or is damaged (the message says why), of kind
// file for a file that cannot be read or written (it names the file).
#ifndef SPECTRAL_SEARCH_PARTS_CHECKPOINT_H
#define SPECTRAL_SEARCH_PARTS_CHECKPOINT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cluster/cluster.h"
#include "parts/run_request.h"

namespace spectral::search::checkpoint {

constexpr char magic[9] = "SSPART01";
constexpr std::size_t magic_size = 8;
constexpr std::size_t field_bytes = 8;
constexpr std::size_t description_size_offset = magic_size;
constexpr std::size_t description_offset = description_size_offset + field_bytes;
constexpr std::size_t part_field = 0;
constexpr std::size_t parts_field = part_field + field_bytes;
constexpr std::size_t graphs_field = parts_field + field_bytes;
constexpr std::size_t records_size_field = graphs_field + field_bytes;
constexpr std::size_t records_field = records_size_field + field_bytes;
constexpr std::size_t checksum_bytes = 8;

static_assert(sizeof magic == magic_size + 1, "the magic is 8 bytes (and the string's terminator)");

constexpr char description_head[] = "spectral_search run\n";
constexpr char format_word[] = "format ";
constexpr int format_version = 2;
static_assert(description_offset == 16 && records_field == 32, "the part file's layout, as files already written hold it");

// The canonical description of a split run of `chosen` (whose parts are
// already decided).  Reads the input file once, for its hash.
std::string describe_run(const run_request& chosen);
// The command line a description was made from, as words after the
// program's name (the program parses them back into its run).
std::vector<std::string> command_words(const std::string& description);

// The file name of part k of m inside a checkpoint directory.
std::string part_path(const std::string& dir, int k, int m);

// Creates dir if needed and records the run's description in it, or checks
// that the one there is the same; throws when it is not.
void claim(const std::string& dir, const std::string& description);
// The description recorded in dir; throws when there is none, or when it
// is of another format.
std::string read_description(const std::string& dir);

struct part {
  std::uint64_t graphs = 0;
  byte_buffer records;
};

// Records part k of m durably.
void write_part(const std::string& dir, const std::string& description, int k, int m, const part& finished);
// Whether part k of m is recorded in dir.
bool has_part(const std::string& dir, int k, int m);
// Part k of m as recorded in dir; throws when the file is damaged or
// belongs to another run.
part read_part(const std::string& dir, const std::string& description, int k, int m);

// The parts recorded in dir, as (k, m), in no particular order.
std::vector<std::pair<int, int>> parts_in(const std::string& dir);

}  // namespace spectral::search::checkpoint

#endif
