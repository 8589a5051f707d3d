// graph6_to_catalogue: turns graphs in graph6 (nauty's geng, graph
// databases) into a catalogue that the spectral programs read, one graph at a
// time, so that memory stays the same however many graphs pass through.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "graph6.h"
#include "program_arguments.h"

namespace {

// Stands at the head of the error and warning messages, and opens the --version line.
constexpr const char* program = "graph6_to_catalogue";

// The limits 32 and 62 are written out as digits here, and 32 again in the closing summary in
// main, so a change of the limits in graph6.h does not reach these texts.
constexpr const char* usage_text =
    "Usage: graph6_to_catalogue [-A | -L] [--plain] [FILE]\n"
    "\n"
    "Reads graphs in graph6 format, one to a line, from FILE or, without FILE\n"
    "or with \"-\", from standard input, and writes them to standard output as a\n"
    "catalogue for the spectral programs: for the k-th graph of the input the\n"
    "header line \"Graph k, n = N, G\" (G: the graph's graph6 string, so that a\n"
    "report's numbers lead back to the graph with one grep), then the N rows\n"
    "of its matrix, the numbers separated by blanks.\n"
    "\n"
    "  -A, --adjacency   adjacency matrices (the default), for graphs.txt\n"
    "  -L, --laplacian   Laplacian matrices L = D - A, for graphs_L.txt\n"
    "                    (laplacian_energy)\n"
    "  --plain           headers without the graph6 string: \"Graph k, n = N\"\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "The header \">>graph6<<\" is accepted, empty lines are skipped, and a\n"
    "carriage return before a line end is ignored.  Orders 1 to 62 are\n"
    "converted.  The spectral programs take graphs of at most 32 vertices and\n"
    "skip larger ones: such graphs are written all the same, with a warning.\n"
    "A graph of order 0 cannot be written in a catalogue: it is skipped with a\n"
    "warning, and keeps its number k, so that the numbers of the other graphs\n"
    "still tell their place in the input.\n"
    "\n"
    "Exit status: 0 when every line was read (graphs skipped with a warning\n"
    "included), 1 for a bad command line or an input file that cannot be\n"
    "opened, 2 when a line is not graph6 of order 0 to 62 (the message gives\n"
    "its line number; the graphs before it have been written) or the input or\n"
    "output fails.\n"
    "\n"
    "Example: all 1044 graphs on 7 vertices, for the three distance tools:\n"
    "  nauty-geng 7 | graph6_to_catalogue > graphs.txt\n";

// The initial values are what an empty command line means: adjacency matrices from standard input,
// with the graph6 string in the headers.
struct options {
  spectral::graph6::matrix_kind kind = spectral::graph6::matrix_kind::adjacency;
  // Points into argv and is not owned. A "-" is stored as it stands; main takes it for standard
  // input.
  const char* input = nullptr;  // null: standard input
  bool help = false;
  bool version = false;
  bool plain = false;  // headers without the graph6 string
};

// False, with a message, for a command line that cannot be followed.
bool parseArguments(int argc, char** argv, options& chosen) {
  // Set by "--": whatever follows is a file name even with a leading dash, so "-- -L" reads a file
  // called -L.
  bool only_names = false;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (!only_names && argument == "--") {
      only_names = true;
    } else if (!only_names && (argument == "-h" || argument == "--help")) {
      chosen.help = true;
    } else if (!only_names && argument == "--version") {
      chosen.version = true;
    } else if (!only_names && argument == "--plain") {
      chosen.plain = true;
    } else if (!only_names && (argument == "-A" || argument == "--adjacency")) {
      chosen.kind = spectral::graph6::matrix_kind::adjacency;
    } else if (!only_names && (argument == "-L" || argument == "--laplacian")) {
      // Each matrix option overwrites the one before, so with "-A -L" the Laplacian is written.
      chosen.kind = spectral::graph6::matrix_kind::laplacian;
    } else if (!only_names && argument.size() > 1 && argument[0] == '-') {
      // The size test above lets a lone "-" pass as an input name; "-x" ends here. Since --help is
      // only noted, "--help -x" is still an error.
      std::fprintf(stderr, "%s: unknown option \"%s\" (see %s --help)\n", program, argument.c_str(), program);
      return false;
    } else if (chosen.input != nullptr) {
      std::fprintf(stderr, "%s: one input file at most (see %s --help)\n", program, program);
      return false;
    } else {
      // Takes the pointer from argv, because the string argument is destroyed at the end of this
      // pass of the loop.
      chosen.input = argv[k];
    }
  }
  return true;
}

// Warnings that may come once per graph: the first is given in full, the
// rest are counted and summed up at the end, so that a large input does not
// bury the terminal.
struct warning_tally {
  // Counts each call of note, the one printed in full included.
  long long count = 0;

  template <typename... Args>
  void note(const char* format, Args... args) {
    if (count++ == 0) {
      // Sends the catalogue entries written so far ahead of the warning, so that the two streams
      // keep their order when they share a terminal.
      std::fflush(stdout);
      std::fprintf(stderr, format, args...);
    }
  }
  // format takes the program name and the count.
  void summarise(const char* format) const {
    // A single warning has already been printed in full. With five, the first is shown when it
    // happens and this line then reports 5, not the remaining 4.
    if (count > 1) std::fprintf(stderr, format, program, count);
  }
};

}  // namespace

int main(int argc, char** argv) {
  options chosen;
  if (!parseArguments(argc, argv, chosen)) return 1;
  if (chosen.help) {
    std::fputs(usage_text, stdout);
    // The flush brings out a failed write while the exit status can still tell of it; output left
    // in the buffer would fail unnoticed after main.
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  if (chosen.version) {
    std::printf("%s (spectral graph toolkit) %s\n", program, spectral::console::toolkit_version);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }

  std::FILE* in = stdin;
  std::string source = "standard input";
  if (chosen.input != nullptr && std::strcmp(chosen.input, "-") != 0) {
    in = std::fopen(chosen.input, "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "%s: cannot open \"%s\": %s\n", program, chosen.input, std::strerror(errno));
      return 1;
    }
    // The quotes set a file name apart from the words "standard input" in later messages.
    source = std::string("\"") + chosen.input + "\"";
  }

  spectral::graph6::line_reader lines(in);
  spectral::graph6::graph g;
  long long graph_number = 0;
  warning_tally empty_graphs;
  warning_tally large_graphs;
  // Becomes 2 on a bad line, a failed read or a failed write, and is never set back; warnings
  // leave it at 0.
  int status = 0;

  while (lines.next()) {
    const spectral::graph6::decode_result result = spectral::graph6::decode_line(lines.text(), g, lines.length());
    // Leaves before the count goes up, so blank lines use no graph number: a graph, two blank
    // lines and another graph give graphs 1 and 2.
    if (result.status == spectral::graph6::decode_status::blank) continue;
    if (result.status != spectral::graph6::decode_status::graph) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s: %s, line %lld: %s\n", program, source.c_str(), lines.line_number(),
                   result.message.c_str());
      // Leaves the loop instead of returning, so that the summaries, the closing of the file and
      // the final flush still take place for the graphs already converted.
      status = 2;
      break;
    }
    // Counted before the order is looked at: for graphs of orders 5, 0 and 4 the catalogue holds
    // Graph 1 and Graph 3.
    ++graph_number;
    if (g.order == 0) {
      empty_graphs.note("%s: %s, line %lld: graph %lld has order 0, which a catalogue cannot hold; skipped\n",
                        program, source.c_str(), lines.line_number(), graph_number);
      continue;
    }
    // Only warns, with no continue: the entry is written below all the same. A graph of exactly
    // the maximum order passes without a warning.
    if (g.order > spectral::graph6::max_catalogue_order) {
      large_graphs.note(
          "%s: %s, line %lld: graph %lld has order %d; the spectral programs take at most %d vertices and will "
          "skip it\n",
          program, source.c_str(), lines.line_number(), graph_number, g.order, spectral::graph6::max_catalogue_order);
    }
    // The graph6 string goes into the header only when the line is held whole.
    const bool whole = lines.text().size() == lines.length();
    // An empty string_view stands for a header without the graph6 string, whether --plain asked
    // for it or the reader holds only part of the line.
    spectral::graph6::write_catalogue_entry(stdout, graph_number, g, chosen.kind,
                                  chosen.plain || !whole ? std::string_view() : spectral::graph6::graph6_string(lines.text()));
  }
  // Reached after a bad line too, so the totals cover the graphs up to the point where reading
  // stopped.
  empty_graphs.summarise("%s: %lld graphs of order 0 skipped in all\n");
  large_graphs.summarise("%s: %lld graphs with more than 32 vertices in all, which the spectral programs will skip\n");

  // The loop ends alike at the end of the input and on a read error; only this test tells them
  // apart.
  if (lines.failed()) {
    std::fprintf(stderr, "%s: reading %s failed: %s\n", program, source.c_str(), std::strerror(errno));
    status = 2;
  }
  // Closes only what was opened here; standard input is left alone.
  if (in != stdin) std::fclose(in);
  // The flush reports trouble with the data still buffered; ferror also remembers a write that
  // failed earlier, even when this last flush succeeds.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: writing the catalogue to standard output failed: %s\n", program, std::strerror(errno));
    status = 2;
  }
  return status;
}
