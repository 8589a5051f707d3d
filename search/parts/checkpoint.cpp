/*
 * Identifies a split run by a text and keeps its finished parts on disk under it. describe_run
 * writes the request, the input's identity and the format version as lines; claim stores that text
 * as "run" in the directory or compares it with the one there, and write_part repeats it inside
 * the part file, where read_part demands it again. The texts are compared whole, so a change to
 * the wording or order in describe_run makes existing checkpoints count as another run's.
 * read_description and command_words go the other way, from a directory back to the command line.
 */
#include "parts/checkpoint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "byte_layout.h"
#include "directory.h"
#include "durable.h"
#include "error.h"
#include "fnv1a.h"
#include "shown_text.h"

namespace spectral::search::checkpoint {

namespace {

std::string hex(std::uint64_t v) {
  // 16 digits and the terminating null; the zero padding keeps the width fixed, so 255 gives
  // 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// The size and hash of a file: its identity for the checkpoint.
std::string file_identity(const std::string& name) {
  std::uint64_t h = spectral::fnv1a_start;
  std::uint64_t size = 0;
  files::for_each_block(name, [&](const unsigned char* bytes, std::size_t count) {
    // Passing h back in carries the hash from block to block, so the result does not depend on
    // where the blocks are cut.
    h = spectral::fnv1a(bytes, count, h);
    size += count;
  });
  return std::to_string(size) + " bytes, FNV-1a " + hex(h);
}

std::string distance_text(long double d) {
  // 21 significant digits give every x87 value back exactly.
  char text[64];
  // Sign, point, 21 digits and an exponent such as e-4951 stay under 30 characters, well within
  // the buffer. %Lg drops trailing zeros, so 0.5 is written as 0.5.
  std::snprintf(text, sizeof text, "%.21Lg", d);
  return text;
}

// energy with the answers its parts' tallies hold.
std::vector<std::string> energy_words(const run_request& chosen) {
  std::vector<std::string> words = {"energy"};
  // An answer that was not asked for (0) adds no words, so the description holds just the options
  // in use.
  if (chosen.top > 0) words.insert(words.end(), {"--top", std::to_string(chosen.top)});
  if (chosen.bottom > 0) words.insert(words.end(), {"--bottom", std::to_string(chosen.bottom)});
  if (chosen.distance > 0) words.insert(words.end(), {"--width", distance_text(chosen.distance)});
  return words;
}

std::vector<std::string> words_of(const std::string& description) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < description.size()) {
    std::size_t end = description.find('\n', at);
    if (end == std::string::npos) end = description.size();
    const std::string line = description.substr(at, end - at);
    // The rest of the line is one word, spaces included: "word my graphs.g6" gives "my graphs.g6".
    // Lines with another start, such as the input and format lines, are passed over.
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

// Line `index` (from 0) of text without its line feed; "" past the end.
std::string_view line_of(std::string_view text, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < index; ++k) {
    const std::size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) return {};
    at = feed + 1;
  }
  // On a last line without a line feed, find gives npos and the count becomes huge; substr cuts it
  // off at the end of the text.
  return text.substr(at, text.find('\n', at) - at);
}

// How a recorded description differs from this run's, after "belongs to
// another run": its command line, and whether only the input differs; for
// a record without a command line, or one that differs elsewhere (an
// edited file), the first line that differs.
std::string how_runs_differ(const std::string& recorded, const std::string& description) {
  const std::string words = shown(recorded);
  if (!words.empty() && words != shown(description)) return " (" + words + ")";
  // One more than the line feeds of the longer text. The search below stops at the last of these
  // lines at the latest, so it ends even if no line differs.
  const std::size_t lines =
      1 + static_cast<std::size_t>(std::max(std::count(recorded.begin(), recorded.end(), '\n'),
                                            std::count(description.begin(), description.end(), '\n')));
  std::size_t line = 0;
  while (line + 1 < lines && line_of(recorded, line) == line_of(description, line)) ++line;
  const std::string_view mine = line_of(description, line);
  // The command lines agree here, so a first difference on the input line means that the named
  // file has another size or hash than when the record was made.
  if (!words.empty() && mine.rfind("input ", 0) == 0 && line_of(recorded, line).rfind("input ", 0) == 0) {
    return " (" + words + ", on other input)";
  }
  return ": its record has \"" + shown_text(line_of(recorded, line)) + "\" at line " + std::to_string(line + 1) +
         " where this run has \"" + shown_text(mine) + "\"";
}

// The format a description states on its last line, as text; "" for
// none.
std::string_view format_of(std::string_view description) {
  // Without this the search for the last line feed would find the closing one, and the last line
  // would come out empty.
  if (!description.empty() && description.back() == '\n') description.remove_suffix(1);
  const std::size_t feed = description.rfind('\n');
  const std::string_view last = feed == std::string_view::npos ? description : description.substr(feed + 1);
  if (last.rfind(format_word, 0) != 0) return {};
  // sizeof counts the terminating null too, hence the - 1; this needs format_word to be an array,
  // not a pointer.
  return last.substr(sizeof format_word - 1);
}

// Refuses a description recorded in dir in another format than this
// program's: its parts were computed by other rules.
void check_format(const std::string& dir, const std::string& recorded) {
  const std::string_view format = format_of(recorded);
  if (format == std::to_string(format_version)) return;
  const std::string which = format.empty() ? "has no format version (it is of format 1)"
                                           : "is of format " + shown_text(format);
  throw error::failure("the checkpoint \"" + dir + "\" " + which + ", not this program's format " +
                       std::to_string(format_version) + ": start afresh in a new directory");
}

}  // namespace

std::string describe_run(const run_request& chosen) {
  // The command and its arguments come first, then the options in a fixed order, so equal requests
  // give equal texts however their options were ordered on the command line.
  std::vector<std::string> words;
  switch (chosen.what) {
    case command::cospectral: words = {"cospectral"}; break;
    case command::below: words = {"below", distance_text(chosen.distance)}; break;
    case command::nearest: words = {"nearest", std::to_string(chosen.k)}; break;
    case command::neighbours: words = {"neighbours"}; break;
    case command::histogram: words = {"histogram", distance_text(chosen.distance)}; break;
    case command::energy: words = energy_words(chosen); break;
    case command::above: words = {"above", distance_text(chosen.distance)}; break;
    case command::farthest: words = {"farthest", std::to_string(chosen.k)}; break;
    case command::between: words = {"between", distance_text(chosen.distance), distance_text(chosen.upper)}; break;
    case command::polynomial:
    case command::mates:
    case command::closest: throw error::usage("a run in parts answers the commands over pairs of graphs");
  }
  // A list of matrices (--geng runs of a table) is written as it is given.
  std::string matrices = matrix_letter(chosen.matrix);
  // The first letter comes from chosen.matrix, so the loop starts at entry 1: a table of no or one
  // entry leaves a single letter, one of three gives three letters joined by commas.
  for (std::size_t k = 1; k < chosen.table.size(); ++k) matrices += std::string(",") + matrix_letter(chosen.table[k]);
  // The number of parts belongs to the run's identity: the same request split into 8 parts and
  // into 16 is two different runs.
  words.insert(words.end(), {"--matrix", matrices, "--names",
                             chosen.names == naming::graph6 ? "graph6" : "number", "--parts",
                             std::to_string(chosen.parts)});
  if (chosen.list) words.push_back("--list");
  if (chosen.count_only) words.push_back("--count");
  if (chosen.connected_only) words.push_back("--connected");
  // Decided by the flag rather than by the value, so that an explicit minimum of 0 is recorded as
  // well.
  if (chosen.min_given) words.insert(words.end(), {"--min", distance_text(chosen.min_distance)});
  if (chosen.keep_copies) words.push_back("--keep-copies");
  std::string input;
  if (chosen.geng_order > 0) {
    words.insert(words.end(), {"--geng", std::to_string(chosen.geng_order)});
    // There is no file to hash: the order among the words already fixes which graphs are
    // generated.
    input = "nauty-geng";
  } else {
    if (chosen.format == input_format::catalogue) words.push_back("--catalogue");
    words.push_back(chosen.input);
    // Both the name and the content count: a renamed file changes the words, an edited one the
    // input line.
    input = file_identity(chosen.input);
  }
  std::string description = description_head;
  for (const std::string& w : words) {
    // Each word must stay on one line: a name containing a line feed followed by "word --list"
    // would be read back by words_of as two words.
    if (w.find('\n') != std::string::npos) throw error::failure("a file name with a line break cannot be checkpointed");
    description += "word " + w + "\n";
  }
  // The format line has to stay last, since format_of looks at no other.
  return description + "input " + input + "\n" + format_word + std::to_string(format_version) + "\n";
}

std::vector<std::string> command_words(const std::string& description) { return words_of(description); }

std::string part_path(const std::string& dir, int k, int m) {
  char name[64];
  // Part 3 of 16 becomes /part-0000003-of-0000016; the padding makes names sort in part order.
  // parts_in reads this pattern back, so the two must change together.
  std::snprintf(name, sizeof name, "/part-%07d-of-%07d", k, m);
  return dir + name;
}

void claim(const std::string& dir, const std::string& description) {
  files::make_directory(dir, "the checkpoint directory");
  byte_buffer there;
  if (files::read_file_if_present(dir + "/run", there)) {
    const std::string recorded(there.begin(), there.end());
    if (recorded != description) {
      // Asked first, so that a record in another format is reported as such and not as a differing
      // command line. It returns if the formats agree, and the general message follows.
      check_format(dir, recorded);
      throw error::failure("the checkpoint \"" + dir + "\" belongs to another run" +
                           how_runs_differ(recorded, description) + "; give this run its own directory");
    }
    return;
  }
  files::write_durably(dir, "run", description.data(), description.size());
}

std::string read_description(const std::string& dir) {
  byte_buffer there;
  if (!files::read_file_if_present(dir + "/run", there)) {
    throw error::failure("\"" + dir + "\" holds no checkpoint (no file \"run\")");
  }
  std::string recorded(there.begin(), there.end());
  // There is no description of this run to compare with here, so the format is checked on its own.
  check_format(dir, recorded);
  return recorded;
}

void write_part(const std::string& dir, const std::string& description, int k, int m, const part& finished) {
  // The order of the fields is the one read_part takes them in: magic, description with its size,
  // k, m, graph count, records with their size, checksum.
  layout::bytes bytes(magic, magic + magic_size);
  layout::append_uint64(bytes, description.size());
  layout::append_text(bytes, description);
  layout::append_uint64(bytes, static_cast<std::uint64_t>(k));
  layout::append_uint64(bytes, static_cast<std::uint64_t>(m));
  layout::append_uint64(bytes, finished.graphs);
  layout::append_uint64(bytes, finished.records.size());
  bytes.insert(bytes.end(), finished.records.begin(), finished.records.end());
  // The hash is taken before its own eight bytes are appended, so it covers everything in front of
  // it, the magic included.
  layout::append_uint64(bytes, spectral::fnv1a(bytes.data(), bytes.size()));
  const std::string path = part_path(dir, k, m);
  files::write_durably(dir, path.substr(path.rfind('/') + 1), bytes.data(), bytes.size());
}

// Looks only for the file; its content is checked when read_part opens it.
bool has_part(const std::string& dir, int k, int m) { return files::file_exists(part_path(dir, k, m)); }

namespace {

// The fields of a part file read in order, each checked to lie inside it.
class part_reader {
 public:
  part_reader(const byte_buffer& bytes, const std::string& path) : bytes_(bytes), path_(path) {}
  error damaged(const char* why) const { return error::failure("\"" + path_ + "\" is damaged: " + why); }
  std::uint64_t number() {
    // at_ must not pass the end, or this unsigned difference would wrap round and the test would
    // let the read through.
    if (bytes_.size() - at_ < field_bytes) throw damaged("it is cut short");
    at_ += field_bytes;
    return layout::get_uint64(bytes_.data() + at_ - field_bytes);
  }
  // The next `size` bytes; the caller has checked that they are there.
  byte_buffer::const_iterator take(std::uint64_t size) {
    const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(at_);
    at_ += size;
    return first;
  }
  std::size_t left() const { return bytes_.size() - at_; }
  void skip_to(std::size_t at) { at_ = at; }

 private:
  // References only: the bytes and the path must outlive the reader, as the locals of read_part
  // do.
  const byte_buffer& bytes_;
  const std::string& path_;
  std::size_t at_ = 0;
};

}  // namespace

part read_part(const std::string& dir, const std::string& description, int k, int m) {
  const std::string path = part_path(dir, k, m);
  byte_buffer bytes;
  if (!files::read_file_if_present(path, bytes)) throw error::failure("\"" + path + "\" is missing");
  part_reader in(bytes, path);
  if (bytes.size() < description_offset || std::memcmp(bytes.data(), magic, magic_size) != 0) {
    throw in.damaged("not a part file of spectral_search");
  }
  // Checked before any field is used, so that a damaged description is reported as damage and not
  // as another run.
  if (spectral::fnv1a(bytes.data(), bytes.size() - checksum_bytes) !=
      layout::get_uint64(bytes.data() + bytes.size() - checksum_bytes)) {
    throw in.damaged("its checksum does not match");
  }
  in.skip_to(description_size_offset);
  const std::uint64_t description_size = in.number();
  // The size comes from the file, and take does not check it, so it is held against what is left
  // first.
  if (description_size > in.left()) throw in.damaged("it is cut short");
  const auto first = in.take(description_size);
  const std::string recorded(first, first + static_cast<std::ptrdiff_t>(description_size));
  if (recorded != description) {
    throw error::failure("\"" + path + "\" belongs to another run" + how_runs_differ(recorded, description));
  }
  // The two calls read k and then m, in the order written; || keeps that order, and m goes unread
  // only when k already fails.
  if (in.number() != static_cast<std::uint64_t>(k) || in.number() != static_cast<std::uint64_t>(m)) {
    throw in.damaged("it holds another part than its name says");
  }
  part found;
  found.graphs = in.number();
  const std::uint64_t size = in.number();
  // The records must end exactly where the checksum begins: with 48 bytes left, 8 of them the
  // checksum, size has to be 40.
  if (size != in.left() - checksum_bytes) throw in.damaged("its records do not fill it");
  const auto records = in.take(size);
  found.records.assign(records, records + static_cast<std::ptrdiff_t>(size));
  return found;
}

std::vector<std::pair<int, int>> parts_in(const std::string& dir) {
  std::vector<std::pair<int, int>> found;
  for (const std::string& name : files::directory_names(dir)) {
    int k = 0;
    int m = 0;
    char rest = 0;
    // The final %c catches anything after the second number: part-0000003-of-0000016 converts two
    // values and is taken, while the same name with .tmp behind it converts three and is skipped.
    // %d reads the padded digits as decimal.
    if (std::sscanf(name.c_str(), "part-%d-of-%d%c", &k, &m, &rest) == 2) found.emplace_back(k, m);
  }
  return found;
}

}  // namespace spectral::search::checkpoint
