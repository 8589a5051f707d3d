// draw_graphs: graph6 graphs drawn side by side into one PNG or SVG with
// Graphviz, each labelled with its graph6 form and, on request, its
// spectrum in the programs' number format.
//
// Graphviz is run as its neato program on DOT files rather than linked as
// a library: the toolkit then builds where Graphviz's headers are missing,
// only drawing needs it, and the DOT can be kept (--dot) to edit by hand.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "arithmetic/graph_matrices.h"
#include "arithmetic/matrix_kind.h"
#include "drawing.h"
#include "error.h"
#include "program_arguments.h"

namespace {

using spectral::error;
using spectral::drawing::named_graph;

// Turns a command line into one picture. The arguments become an options value, all graphs are
// read before the first layout run, and neato then places each graph by itself. Those placements
// and the labels are joined into one DOT text, which a last neato run renders. Failures detected
// on the way are thrown as error values and end in main, which reports them and picks the exit
// status.
constexpr const char* program = "draw_graphs";

const char* const usage_text =
    "Usage: draw_graphs [options] PICTURE [FILE]\n"
    "Draws the graphs of FILE (or standard input) side by side into PICTURE,\n"
    "a PNG or an SVG by its suffix (.png, .svg), laid out by Graphviz's neato,\n"
    "each labelled with its graph6 form.\n"
    "\n"
    "Every word of a line that is a whole graph6 form is a graph (a trailing\n"
    "comma taken off); other words are not.  So a graph6 file, the classes of\n"
    "spectral_search cospectral --list --names graph6, the lines of mates and\n"
    "of closest --names graph6 are read as they are.\n"
    "\n"
    "  --spectrum M       label each graph with its spectrum for the matrix M\n"
    "                     (A, L, Q, S, N, D, DL, DQ), ascending, to 12 digits\n"
    "                     as spectral_search prints numbers; x^k is x k times\n"
    "  --columns C        C graphs to a row (default 4)\n"
    "  --dot FILE         also write the DOT graph that neato draws into FILE\n"
    "  -h, --help         show this help\n"
    "  --version          show the version and exit\n"
    "\n"
    "Needs Graphviz (Debian: graphviz).  Exit status: 0 on success, 1 for a bad\n"
    "command line, 2 for input that is not graphs or a failed drawing.\n";

// After a parse that returns without help or version set, picture is not empty and format is "png"
// or "svg". An empty dot sends the DOT text to the scratch directory.
struct options {
  std::string picture;
  std::string input;  // "" for standard input
  std::string dot;
  std::string format;  // png or svg
  bool spectrum = false;
  spectral::search::matrix_kind matrix = spectral::search::matrix_kind::adjacency;
  int columns = 4;
  bool help = false;
  bool version = false;
};

bool ends_with(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  // The size test comes first because text.size() - n would wrap around for a text shorter than
  // the suffix. Case counts, so "a.PNG" does not end in ".png".
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

void read_option(const std::string& a, const std::string& value, options& chosen) {
  if (a == "--spectrum") {
    // matrix_of_letter must run first: has_spectrum judges the matrix it has just stored in
    // chosen.
    if (!spectral::search::matrix_of_letter(value, chosen.matrix) || !spectral::search::has_spectrum(chosen.matrix)) {
      throw error::usage("--spectrum takes A, L, Q, S, N, D, DL or DQ, not \"" + value + "\"");
    }
    chosen.spectrum = true;
  } else if (a == "--columns") {
    char* end = nullptr;
    const long c = std::strtol(value.c_str(), &end, 10);
    // "4x" stops at the x and is refused. A number too large for long comes back as LONG_MAX and
    // fails the upper bound, so the cast to int loses nothing. Zero must not pass, since picture
    // divides by the column count.
    if (value.empty() || *end != '\0' || c < 1 || c > 1000) {
      throw error::usage("--columns takes a whole number from 1 to 1000, not \"" + value + "\"");
    }
    chosen.columns = static_cast<int>(c);
  } else if (a == "--dot") {
    chosen.dot = value;
  } else {
    throw error::usage("unknown option \"" + a + "\"");
  }
}

options parse(int argc, char** argv) {
  options chosen;
  std::vector<std::string> words;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "-h" || a == "--help") chosen.help = true;
    if (a == "--version") chosen.version = true;
    // Returns before the picture name is checked, so "--help" works alone. The options are then
    // incomplete, and main has to test both flags before it calls draw.
    if (chosen.help || chosen.version) return chosen;
    // A lone "-" counts as a file name. An option takes the next word as its value whatever it
    // looks like: "--dot --help" names a file "--help".
    if (a.size() > 1 && a[0] == '-') {
      if (k + 1 >= argc) throw error::usage(a + " needs a value");
      read_option(a, argv[++k], chosen);
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) throw error::usage("no picture file given");
  if (words.size() > 2) throw error::usage("one input file at most (\"" + words[2] + "\" is one too many)");
  chosen.picture = words[0];
  if (words.size() == 2) chosen.input = words[1];
  if (ends_with(chosen.picture, ".png")) chosen.format = "png";
  if (ends_with(chosen.picture, ".svg")) chosen.format = "svg";
  if (chosen.format.empty()) throw error::usage("the picture's name ends in .png or .svg, not \"" + chosen.picture + "\"");
  return chosen;
}

std::vector<named_graph> read_graphs(const options& chosen) {
  std::ifstream file;
  if (!chosen.input.empty()) {
    file.open(chosen.input);
    if (!file) throw error::from_errno(chosen.input, "opening " + chosen.input);
  }
  // Refers to the local file stream or to std::cin, which is why file is declared outside the if
  // that opens it.
  std::istream& in = chosen.input.empty() ? std::cin : file;
  std::vector<named_graph> graphs;
  for (std::string line; std::getline(in, line);) {
    for (named_graph& g : spectral::drawing::graphs_on_line(line)) graphs.push_back(std::move(g));
  }
  // getline stops the loop both at the end of the input and on a read error; bad() tells them
  // apart, so a partly read input is not drawn as if complete.
  if (in.bad()) throw error::failure("reading " + (chosen.input.empty() ? std::string("standard input") : chosen.input) + " failed");
  if (graphs.empty()) throw error::in_input(chosen.input, "no graph6 graph in " + (chosen.input.empty() ? std::string("standard input") : chosen.input));
  return graphs;
}

// "-2, 0^4, 2": the ascending spectrum, each value once with its
// multiplicity, four values to a line.
std::string spectrum_label(const named_graph& g, spectral::search::matrix_kind kind) {
  const std::string letter = spectral::search::matrix_letter(kind);
  // A graph without this spectrum gets a label saying so instead of an error, and the other graphs
  // are still drawn.
  if (spectral::search::needs_connected(kind) && !spectral::search::is_connected(g.g)) return letter + ": none (not connected)";
  std::vector<std::int64_t> ticks(g.g.order);
  spectral::search::exact_spectrum_ticks(g.g, kind, ticks.data());
  std::string text = letter + ":";
  int on_line = 0;
  for (std::size_t k = 0; k < ticks.size();) {
    // Ticks are integers, so equal values are found by exact comparison; ascending order puts them
    // side by side. For -2, 0, 0, 0, 0, 2 the index k goes 0, 1, 5, and the middle run has 5 - 1 =
    // 4 values, written 0^4.
    std::size_t same = k;
    while (same < ticks.size() && ticks[same] == ticks[k]) ++same;
    char buffer[64];
    std::string value(buffer, spectral::search::format_distance(spectral::search::tick_value(ticks[k]), buffer));
    if (same - k > 1) value += "^" + std::to_string(same - k);
    text += (on_line == 4 ? ",\n" : k == 0 ? " " : ", ") + value;
    // Counts the values on the current line. The fifth distinct value finds 4, is put after a line
    // break and restarts the count at 1.
    on_line = on_line == 4 ? 1 : on_line + 1;
    k = same;
  }
  return text;
}

// A shell word of text: single-quoted, a quote inside closed and reopened.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // For example a'b becomes 'a'\''b'. Inside single quotes the shell takes spaces, $ and
  // backslashes literally.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a write error such as a full disk may show only here; the test
  // has to follow it.
  out.close();
  if (!out) throw error::from_errno(path, "writing " + path);
}

// What `command` writes on its standard output; a failure when it ends
// with another status than 0.
std::string output_of(const std::string& command) {
  // popen hands the command to a shell, so file names in it must have gone through quoted.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw error::failure("cannot start neato: " + std::string(std::strerror(errno)));
  std::string text;
  char buffer[4096];
  // Reads to the end before pclose, so that neato can write all its output however large it is.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (pclose(pipe) != 0) throw error::failure("neato failed (" + command + ")");
  return text;
}

// A directory of this run's own for neato's input, removed at the end.
struct scratch_dir {
  std::string path;
  scratch_dir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/draw_graphs.XXXXXX";
    // mkdtemp replaces the six X in place, hence the writable data(). If it fails, the constructor
    // throws and the destructor does not run.
    if (mkdtemp(pattern.data()) == nullptr) throw error::from_errno(pattern, "making a scratch directory");
    path = pattern;
  }
  ~scratch_dir() {
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing, which matters when the
    // destructor runs during another exception.
    std::filesystem::remove_all(path, ignored);
  }
  // A copy would remove the same directory a second time, and the first removal would take it from
  // the object still using it.
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
};

void draw(const options& chosen) {
  // Tested before read_graphs, so a missing neato is reported without waiting for standard input.
  if (std::system("command -v neato > /dev/null 2>&1") != 0) {
    throw error::failure("neato is not installed (Debian: graphviz), or not on PATH");
  }
  const std::vector<named_graph> graphs = read_graphs(chosen);
  const scratch_dir scratch;
  std::vector<spectral::drawing::layout> layouts;
  std::vector<std::string> labels;
  for (const named_graph& g : graphs) {
    // Each graph overwrites the same file. This works because output_of returns only after neato
    // has ended.
    const std::string request = scratch.path + "/graph.dot";
    write_file(request, spectral::drawing::layout_request(g.g));
    // layouts, labels and graphs share one index, which picture relies on; each round must add
    // exactly one entry to both vectors.
    layouts.push_back(spectral::drawing::read_plain_layout(output_of("neato -Tplain " + quoted(request)), g.g.order));
    labels.push_back(chosen.spectrum ? g.name + "\n" + spectrum_label(g, chosen.matrix) : g.name);
  }
  const std::string dot = spectral::drawing::picture(graphs, layouts, labels, chosen.columns);
  const std::string dot_file = chosen.dot.empty() ? scratch.path + "/picture.dot" : chosen.dot;
  write_file(dot_file, dot);
  // neato writes the picture itself through -o; output_of is called here for its status check, and
  // the returned text is dropped.
  output_of("neato -n2 -T" + chosen.format + " " + quoted(dot_file) + " -o " + quoted(chosen.picture));
}

int print(const char* text) {
  std::fputs(text, stdout);
  // Flushing brings out write errors while they can still change the exit status to 2.
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const options chosen = parse(argc, argv);
    if (chosen.help) return print(usage_text);
    if (chosen.version) {
      // The temporary string lives until the whole return expression is evaluated, so the pointer
      // stays valid throughout print.
      return print((std::string(program) + " (spectral graph toolkit) " + spectral::console::toolkit_version + "\n").c_str());
    }
    draw(chosen);
    return 0;
  } catch (const error& failure) {
    const int status = spectral::report_error(program, failure);
    if (failure.kind() == spectral::error_kind::usage) std::fprintf(stderr, "try '%s --help'\n", program);
    return status;
  }
}
