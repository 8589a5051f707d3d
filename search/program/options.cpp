/*
 * Turns the command line into one options value, or throws a usage error that says what is wrong
 * with it. parse_options walks the arguments once, setting options as they come and collecting the
 * other words; only then are the words read as command, argument and input file, so options may
 * stand before or after the command. Checks that involve several options wait until everything is
 * read, and their order matters, because the energy check also fills in defaults that later checks
 * look at. merge takes a path of its own, since its command and matrix come from the checkpoint.
 * Everything read so far travels in a command_line, which also remembers which options were typed
 * where the value alone cannot tell.
 */
#include "program/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "commands/switching.h"
#include "parallel.h"
#include "error.h"
#include "program/answer_rows.h"

namespace spectral::search {

// Adjacent literals join into one string, so each line needs its own \n. The defaults and limits
// named here are plain text: a change to default_search_threads, to the accepted matrices or to
// energy's default answers has to be repeated by hand.
const char* const usage_text =
    "Usage: spectral_search [options] COMMAND [ARGUMENT] [FILE]\n"
    "       spectral_search merge DIR...\n"
    "Spectral questions about every graph of a graph6 input (FILE, or standard\n"
    "input) without forming all pairs of graphs.\n"
    "\n"
    "Commands:\n"
    "  cospectral         classes of graphs with the same spectrum, decided from\n"
    "                     the exact integer characteristic polynomial\n"
    "  below D            every pair at distance less than D, nearest first\n"
    "  nearest K          the K nearest pairs\n"
    "  above D            every pair at distance greater than D, nearest first\n"
    "  farthest K         the K farthest pairs, every pair tied with the K-th\n"
    "                     listed too, nearest first\n"
    "  between A B        every pair at distance greater than A and less than\n"
    "                     B, nearest first\n"
    "  neighbours         for every graph its nearest other graph(s)\n"
    "  histogram WIDTH    the number of pairs in each bin [k WIDTH, (k+1) WIDTH)\n"
    "  polynomial         each graph's characteristic polynomial det(xI - M):\n"
    "                     \"g : c_n ... c_0\", coefficients from x^n down\n"
    "  mates              for each graph every other graph on as many vertices\n"
    "                     with its spectrum, from nauty-geng (or --among FILE2):\n"
    "                     \"g M : mates h1 h2 ...\" by canonical graph6 form, or\n"
    "                     \"g M : determined by its spectrum among all N graphs\n"
    "                     on n vertices [with m edges]\" (N the graphs compared,\n"
    "                     those the spectrum leaves possible)\n"
    "  closest K          for each graph its K nearest graphs on as many\n"
    "                     vertices (ties at the K-th all listed, never the\n"
    "                     graph itself), from nauty-geng or --among FILE2:\n"
    "                     \"g, h : d\" lines, nearest first\n"
    "  energy             every graph's energy, sum |x - tr/n| over the spectrum\n"
    "                     of its matrix: for A and S the graph energy sum |x|,\n"
    "                     for L the Laplacian energy sum |x - 2m/n| (as\n"
    "                     laplacian_energy computes it), for Q the signless\n"
    "                     one, for D the distance energy sum |x| (connected\n"
    "                     graphs); --matrix L unless told otherwise\n"
    "  merge DIR...       the output of a run whose parts were run one by one\n"
    "                     (--part) into the checkpoint directories DIR\n"
    "\n"
    "Options (before or after the command):\n"
    "  --matrix A|L|Q|S   adjacency, Laplacian D-A, signless Laplacian D+A\n"
    "                     (the default) or Seidel J-I-2A; also N (normalized\n"
    "                     Laplacian I-D^-1/2 A D^-1/2), D (distance), DL, DQ\n"
    "                     (distance Laplacian Tr-D, signless Tr+D) and AC (A\n"
    "                     with the complement's A: the generalized spectrum);\n"
    "                     cospectral takes a comma list (A,L,N,...): one table;\n"
    "                     mates a list of A, L, Q, S, each on its own line\n"
    "  --connected        leave out the graphs that are not connected (D, DL\n"
    "                     and DQ skip them with a warning otherwise)\n"
    "  --keep-copies      read isomorphic copies of a graph in the input as\n"
    "                     graphs of their own (by default each is left out with\n"
    "                     a warning, and a class names it after its first)\n"
    "  --among FILE2      mates, closest: the candidates from a graph6 file,\n"
    "                     not nauty-geng\n"
    "  --min D            below, nearest, neighbours, closest, above, farthest,\n"
    "                     between: only pairs at distance greater than D\n"
    "                     (nearest 20 --min 0: the 20 nearest pairs that are\n"
    "                     not cospectral)\n"
    "  --catalogue FILE   read a catalogue of matrices instead of graph6\n"
    "  --names graph6     write graphs by their graph6 form, not their number\n"
    "  --list             cospectral: each class as a line of graphs\n"
    "  --explain          cospectral: which mates one Godsil-McKay switching\n"
    "                     turns into each other (its variants for L, Q and N;\n"
    "                     not for D, DL, DQ), with --list the set of each\n"
    "                     pair (vertices from 0), and the totals\n"
    "  --count            below, above, farthest, between: only the number of\n"
    "                     pairs\n"
    "  --top K            energy: the graphs of the K largest energies, and every\n"
    "                     graph tied with the K-th; with none of --top,\n"
    "                     --bottom, --width, --list: --top 1 --bottom 1\n"
    "  --bottom K         energy: the graphs of the K smallest energies, ties\n"
    "                     at the K-th all listed\n"
    "  --width W          energy: the number of graphs in each bin [k W, (k+1) W)\n"
    "  --list             energy: every graph's energy, in input order (graph6\n"
    "                     order for --geng)\n"
    "  --threads N        worker threads (default 2, or 1 where this process\n"
    "                     may run on one core only, as mpirun binds its ranks)\n"
    "  --geng N           the graphs on N vertices from nauty-geng, each part\n"
    "                     generated where it is computed (implies --names graph6)\n"
    "  --parts M          split the input into M parts (default: one per rank)\n"
    "  --checkpoint DIR   record every finished part in DIR; a rerun of the same\n"
    "                     command computes only the parts not yet finished\n"
    "  --part R/M         compute only part R (0 <= R < M) into --checkpoint\n"
    "  --memory MB        in parts: what a rank holds of its parts and of the\n"
    "                     keys it is sent before it spills them to disk\n"
    "                     (default 4096)\n"
    "  --spill DIR        spill into DIR (default: TMPDIR, then /tmp), in a\n"
    "                     directory of the rank's own that is removed at the\n"
    "                     end and on every way out but SIGKILL\n"
    "  --output FILE      write the results to FILE, which is replaced only\n"
    "                     once all of them are written; under mpirun give\n"
    "                     --output rather than a pipe or a redirection, which\n"
    "                     mpirun forwards without reporting a failed write\n"
    "  --format F         text (the default), csv or json: one row per class,\n"
    "                     pair, graph, bin or energy; csv writes the summary\n"
    "                     (graphs: ...) to standard error or --summary, json\n"
    "                     as its own object (\"summary\")\n"
    "  --summary FILE     --format csv: the summary into FILE as name,value\n"
    "  --progress         show progress on standard error as a line every few\n"
    "                     seconds, also when it is not a terminal (a log);\n"
    "                     on a terminal it is shown anyway, in place\n"
    "  --quiet            no progress and no hint on a terminal waiting for\n"
    "                     input (warnings and errors are still written)\n"
    "  -h, --help         show this help\n"
    "  --version          show the version and exit\n"
    "\n"
    "The distance of two graphs is the sum of |x_p - y_p| over their ascending\n"
    "spectra, as the distance tools compute it (x87 Jacobi, 12 decimals); pair\n"
    "lines read \"g1, g2 : d\" as in their reports.  Graph k is the k-th graph\n"
    "of a graph6 input, or the graph whose catalogue header carries number k.\n"
    "Under mpirun the parts are spread over the ranks, with the same output,\n"
    "which rank 0 writes (to --output FILE, or through mpirun's standard output).\n"
    "Exit status: 0 on success, 1 for a bad command line, 2 for input that\n"
    "cannot be read or a failure while running, 3 when D, DL or DQ skipped\n"
    "graphs that are not connected (each named on standard error).\n";

namespace {

// `quantity` names what the number is, for a negative one: "a distance".
long double positive_number(const std::string& text, const std::string& what, const std::string& quantity) {
  // strtold stops at the first character it cannot use, so the whole text is a number only if end
  // reached the terminating zero: "5x" stops at the x and is refused. errno is cleared first
  // because strtold sets it on a range error but never resets it. An empty text also leaves end on
  // the terminating zero, which is why it is tested separately.
  char* end = nullptr;
  errno = 0;
  const long double v = std::strtold(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || !(v > 0)) {
    // The extra hint is for text that was read to its end and is below zero: "-1" gets it, while
    // "-1x" and "0" get the plain message.
    const bool negative = !text.empty() && *end == '\0' && v < 0;
    throw error::usage(what + " takes a positive number, not \"" + text + "\"" +
                       (negative ? " (" + quantity + " is never negative)" : ""));
  }
  return v;
}

// Any finite number: above D and between A B take the distance tools'
// values, which may be 0 or negative.
long double finite_number(const std::string& text, const std::string& what) {
  // Parsed as in positive_number but without the sign test, so 0 and -1 pass; "inf" and "nan",
  // which strtold accepts, are stopped by isfinite.
  char* end = nullptr;
  errno = 0;
  const long double v = std::strtold(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v)) {
    throw error::usage(what + " takes a number, not \"" + text + "\"");
  }
  return v;
}

// Reads a decimal whole number of at least 1. "1.5" is refused because strtoll stops at the point,
// and a number too large for 64 bits because strtoll then sets errno to ERANGE; without that test
// it would pass as the largest long long. The result can still exceed an int, so callers that
// store it in one have a limit of their own to apply.
std::int64_t positive_integer(const std::string& text, const std::string& what) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < 1) {
    throw error::usage(what + " takes a positive whole number, not \"" + text + "\"");
  }
  return v;
}

// The command line read so far: the options, and the words between them
// (the command, its argument, the input file).
struct command_line {
  // Filled in place while the arguments are read; parse_options returns a copy of it once the
  // checks have passed.
  options chosen;
  // In the order typed. words[0] is the command, then come its arguments, and at most one word may
  // remain for the input file; for merge the rest are directories.
  std::vector<std::string> words;
  // Set by --catalogue, whose file goes into the same input field as a graph6 file; the flag is
  // what lets the two be refused together.
  bool catalogue = false;
  // Tells --names number from no --names at all: with --geng the first is an error, the second
  // quietly becomes graph6.
  bool names_given = false;
  bool only_threads = true;  // merge takes its run from the checkpoint (but
                             // for --threads and how it is written)
  bool matrix_given = false;
  bool energy_answer_given = false;  // --top, --bottom or --width
};

// --part R/M: part R of M, 0 <= R < M.
void read_part(const std::string& rm, options& chosen) {
  // Without a slash r stays empty and m stays 0, and the test below refuses the text as a whole.
  // With one, a bad M such as "3/0" is already refused by positive_integer.
  const std::size_t slash = rm.find('/');
  const std::string r = slash == std::string::npos ? "" : rm.substr(0, slash);
  const std::int64_t m = slash == std::string::npos ? 0 : positive_integer(rm.substr(slash + 1), "--part");
  // The tests run left to right, and stoll comes last on purpose: by then r is known to be one to
  // seven digits, so it can neither throw nor overflow. The digit test also refuses a sign, as in
  // "-1/4". "3/4" passes as the last of four parts, "4/4" fails because parts count from 0.
  if (r.empty() || r.find_first_not_of("0123456789") != std::string::npos || r.size() > 7 || m > max_parts ||
      std::stoll(r) >= m) {
    throw error::usage("--part takes R/M with 0 <= R < M <= " + std::to_string(max_parts) + ", not \"" + rm + "\"");
  }
  chosen.part = static_cast<int>(std::stoll(r));
  // Giving --part also sets the number of parts, so later checks that look for parts > 0 cover
  // --part as well.
  chosen.parts = static_cast<int>(m);
}

}  // namespace

// Cuts the text at its commas and looks up each piece. For "A,DL" the first comma is at 1, giving
// "A"; the search resumes at 2, finds no comma, and the rest, "DL", is the last piece. The loop
// returns only after a piece was added, so the list is never empty and a caller may use its first
// element.
std::vector<matrix_kind> matrix_list(const std::string& letters) {
  std::vector<matrix_kind> kinds;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = letters.find(',', at);
    const std::string letter = letters.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    matrix_kind kind;
    if (!matrix_of_letter(letter, kind)) {
      throw error::usage("--matrix takes A, L, Q, S, N, D, DL, DQ or AC, or a comma list of them, not \"" + letters +
                         "\"");
    }
    // Duplicates are found by the kind the letter stands for, not by its text. Repeats are refused
    // rather than dropped, so each matrix of a table appears once.
    for (const matrix_kind k : kinds) {
      if (k == kind) throw error::usage("--matrix names " + letter + " twice");
    }
    kinds.push_back(kind);
    if (comma == std::string::npos) return kinds;
    at = comma + 1;
  }
}

namespace {

// The options of what is computed and how it is written.
bool read_question_option(const std::string& a, const std::function<std::string()>& value, command_line& line) {
  // Returns false, without having called value, when the option is not one of these, so the caller
  // can offer it to read_run_option. value takes the next argument off the command line each time
  // it is called, so a branch must call it exactly once if its option has a value and not at all
  // otherwise.
  options& chosen = line.chosen;
  if (a == "--matrix") {
    const std::vector<matrix_kind> kinds = matrix_list(value());
    // matrix always holds the first kind, and table is filled only for two or more, so an empty
    // table means a single matrix throughout the checks. Clearing it first makes the last --matrix
    // win: "--matrix A,L --matrix Q" leaves Q alone, with no list left over.
    chosen.matrix = kinds[0];
    chosen.table.clear();
    if (kinds.size() > 1) chosen.table = kinds;
    line.matrix_given = true;
  } else if (a == "--connected") {
    chosen.connected_only = true;
  } else if (a == "--keep-copies") {
    chosen.keep_copies = true;
  } else if (a == "--min") {
    const std::string d = value();
    char* end = nullptr;
    errno = 0;
    // Zero and negative bounds are accepted here. --min 0 is a useful one, since it leaves out the
    // pairs at distance exactly 0.
    chosen.min_distance = std::strtold(d.c_str(), &end);
    if (d.empty() || *end != '\0' || errno != 0 || !std::isfinite(chosen.min_distance)) {
      throw error::usage("--min takes a number, not \"" + d + "\"");
    }
    // Recorded apart from the value because 0 is a bound one can ask for, so the number itself
    // cannot say whether --min was typed.
    chosen.min_given = true;
  } else if (a == "--among") {
    chosen.among = value();
    // An empty name has to be refused here, because the later checks read an empty among as the
    // option not being given.
    if (chosen.among.empty()) throw error::usage("--among needs a graph6 file");
  } else if (a == "--catalogue") {
    // Refused rather than overwritten, unlike most repeated options, where the last one wins.
    if (line.catalogue) throw error::usage("one --catalogue at most");
    chosen.input = value();
    line.catalogue = true;
    chosen.format = input_format::catalogue;
  } else if (a == "--names") {
    line.names_given = true;
    const std::string n = value();
    if (n != "graph6" && n != "number") throw error::usage("--names takes graph6 or number, not \"" + n + "\"");
    chosen.names = n == "graph6" ? naming::graph6 : naming::number;
  } else if (a == "--list") {
    chosen.list = true;
  } else if (a == "--explain") {
    chosen.explain = true;
  } else if (a == "--count") {
    chosen.count_only = true;
  } else if (a == "--top" || a == "--bottom") {
    (a == "--top" ? chosen.top : chosen.bottom) = positive_integer(value(), a);
    // Tells check_energy_options that an answer was chosen, so that it does not add its default of
    // one largest and one smallest energy.
    line.energy_answer_given = true;
  } else if (a == "--width") {
    // The bin width shares the distance field with the argument of below, above, between and
    // histogram. They do not clash: the command is read after all options and overwrites the
    // field, and --width is then refused for anything but energy.
    chosen.distance = positive_number(value(), "--width", "a bin width");
    line.energy_answer_given = true;
  } else {
    return false;
  }
  return true;
}

// The options of how the run is spread and held.
bool read_run_option(const std::string& a, const std::function<std::string()>& value, options& chosen) {
  // Same contract as read_question_option: false means the name is unknown here and no argument
  // was consumed. It receives only the options, not the whole command_line, as none of these needs
  // to be remembered as typed.
  if (a == "--threads") {
    chosen.threads = static_cast<int>(positive_integer(value(), "--threads"));
    if (chosen.threads > 256) throw error::usage("--threads takes at most 256");
  } else if (a == "--parts") {
    const std::int64_t m = positive_integer(value(), "--parts");
    // Compared while still 64 bits wide, before the cast to int, so a huge number is refused
    // instead of being cut down to one that looks valid.
    if (m > max_parts) throw error::usage("--parts takes at most " + std::to_string(max_parts));
    chosen.parts = static_cast<int>(m);
  } else if (a == "--part") {
    read_part(value(), chosen);
  } else if (a == "--checkpoint") {
    chosen.checkpoint = value();
    // An empty checkpoint stands for no checkpoint in the later checks, so an empty name would
    // otherwise be taken silently as the option left out.
    if (chosen.checkpoint.empty()) throw error::usage("--checkpoint needs a directory");
  } else if (a == "--memory") {
    const long double mb = positive_number(value(), "--memory", "a size");
    if (mb > 1e9L) throw error::usage("--memory takes at most 10^9 MB");
    // A megabyte is 1048576 bytes here and fractions are allowed: 0.5 gives 524288 and 4096 gives
    // 4294967296. The limit of 10^9 MB keeps the product near 10^15, well inside 64 bits, so the
    // conversion cannot overflow.
    chosen.memory_bytes = static_cast<std::uint64_t>(mb * 1048576.0L);
  } else if (a == "--output") {
    chosen.output = value();
    if (chosen.output.empty()) throw error::usage("--output needs a file");
  } else if (a == "--spill") {
    chosen.spill = value();
    if (chosen.spill.empty()) throw error::usage("--spill needs a directory");
  } else if (a == "--format") {
    const std::string f = value();
    if (f != "text" && f != "csv" && f != "json") throw error::usage("--format takes text, csv or json, not \"" + f + "\"");
    chosen.results_format = f == "csv" ? output_format::csv : f == "json" ? output_format::json : output_format::text;
  } else if (a == "--summary") {
    chosen.summary = value();
    // As with --checkpoint, empty means not given: check_output_format looks at this to decide
    // whether --summary was used.
    if (chosen.summary.empty()) throw error::usage("--summary needs a file");
  } else if (a == "--progress" || a == "--quiet") {
    (a == "--quiet" ? chosen.quiet : chosen.progress_forced) = true;
    // Tested after either option is set, so the second of the two is refused whichever order they
    // come in. Repeating the same one is harmless.
    if (chosen.quiet && chosen.progress_forced) throw error::usage("--progress and --quiet together");
  } else if (a == "--geng") {
    const std::int64_t n = positive_integer(value(), "--geng");
    // The limit is applied to the 64-bit value before it is narrowed. Since n is at least 1, a
    // geng_order of 0 can stand for no --geng in the checks.
    if (n > 32) throw error::usage("--geng takes at most 32 vertices");
    chosen.geng_order = static_cast<int>(n);
  } else {
    return false;
  }
  return true;
}

// The command and its argument, the first one or two words; returns how
// many words they take.
std::size_t read_command(command_line& line) {
  // Relies on the caller having made sure that there is at least one word. The count returned is
  // the index of the word that may be the input file: for "below 0.5 graphs.g6" it is 2, for
  // "cospectral graphs.g6" it is 1.
  options& chosen = line.chosen;
  const std::string& name = line.words[0];
  std::size_t used = 1;
  // Fetches the single argument of a command and, as a side effect, counts it as used. A command
  // that takes none must not call it, or the input file would be swallowed as its argument.
  const auto argument = [&](const char* what) -> std::string {
    if (line.words.size() < 2) throw error::usage(name + " needs " + what);
    used = 2;
    return line.words[1];
  };
  if (name == "cospectral") {
    chosen.what = command::cospectral;
  } else if (name == "below") {
    chosen.what = command::below;
    chosen.distance = positive_number(argument("a distance"), "below", "a distance");
  } else if (name == "nearest") {
    chosen.what = command::nearest;
    chosen.k = positive_integer(argument("a number of pairs"), "nearest");
  } else if (name == "above") {
    chosen.what = command::above;
    chosen.distance = finite_number(argument("a distance"), "above");
  } else if (name == "farthest") {
    chosen.what = command::farthest;
    chosen.k = positive_integer(argument("a number of pairs"), "farthest");
  } else if (name == "between") {
    chosen.what = command::between;
    // between takes two words, so it bypasses argument, does its own count and sets used to 3
    // below.
    if (line.words.size() < 3) throw error::usage("between needs two distances A B");
    // The lower bound goes into distance and the upper into upper. Equal bounds are let through;
    // as both ends are exclusive, they describe an empty range.
    chosen.distance = finite_number(line.words[1], "between");
    chosen.upper = finite_number(line.words[2], "between");
    if (chosen.distance > chosen.upper) {
      throw error::usage("between takes A <= B, not " + line.words[1] + " > " + line.words[2]);
    }
    used = 3;
  } else if (name == "neighbours" || name == "neighbors") {
    // Both spellings lead to the same command, so nothing after this point can tell which was
    // typed.
    chosen.what = command::neighbours;
  } else if (name == "histogram") {
    chosen.what = command::histogram;
    chosen.distance = positive_number(argument("a bin width"), "histogram", "a bin width");
  } else if (name == "energy") {
    chosen.what = command::energy;
  } else if (name == "polynomial") {
    chosen.what = command::polynomial;
  } else if (name == "mates") {
    chosen.what = command::mates;
  } else if (name == "closest") {
    chosen.what = command::closest;
    // Here k counts neighbours for each graph, whereas for nearest and farthest the same field
    // counts pairs over the whole input.
    chosen.k = positive_integer(argument("a number of graphs"), "closest");
  } else {
    throw error::usage("unknown command \"" + name + "\"");
  }
  return used;
}

// What polynomial, mates and closest take: one pass over their input, in
// one process or, for mates, over the ranks of mpirun; --among belongs to
// mates and closest.
void check_per_graph_options(const options& chosen) {
  // Unlike the tests on --among and --min, which look at each command by itself, the refusal of
  // split runs at the end is shared by these three commands.
  const bool per_graph =
      chosen.what == command::polynomial || chosen.what == command::mates || chosen.what == command::closest;
  if (!chosen.among.empty() && chosen.what != command::mates && chosen.what != command::closest) {
    throw error::usage("--among belongs to mates and closest");
  }
  if (chosen.min_given && chosen.what != command::below && chosen.what != command::nearest &&
      chosen.what != command::neighbours && chosen.what != command::closest && !far_command(chosen.what)) {
    // Kept word for word as it was before above, farthest and between took
    // --min: scripts and tests match it.
    throw error::usage("--min belongs to below, nearest, neighbours and closest");
  }
  // The candidates of mates and closest come from geng by the edge count
  // the spectrum fixes (mates_apply).
  if (chosen.what == command::mates || chosen.what == command::closest) {
    // A single matrix is wrapped into a list of one so that the loop treats both forms alike. A
    // list given to closest can pass here if each of its matrices applies; check_matrices then
    // refuses it for being a list.
    const std::vector<matrix_kind> asked = chosen.table.empty() ? std::vector<matrix_kind>{chosen.matrix} : chosen.table;
    for (const matrix_kind kind : asked) {
      if (!mates_apply(kind)) {
        throw error::usage(std::string(chosen.what == command::mates ? "mates" : "closest") +
                           " takes --matrix A, L, Q or S, not \"" + matrix_letter(kind) + "\"");
      }
    }
  }
  // Looking at the first matrix is enough: a list for polynomial is turned down later by
  // check_matrices, whatever it contains.
  if (chosen.what == command::polynomial && chosen.matrix == matrix_kind::generalized) {
    throw error::usage("polynomial takes one polynomial: AC is two (give A, or A of the complement)");
  }
  // Zero parts, a negative part, an empty checkpoint and a geng_order of 0 each mean that the
  // option was not given. Part 0 is a real part, hence the test with >= for it alone.
  if (per_graph && (chosen.parts > 0 || chosen.part >= 0 || !chosen.checkpoint.empty() || chosen.geng_order > 0)) {
    const char* const names[] = {"polynomial", "mates", "closest"};
    const int which = chosen.what == command::polynomial ? 0 : chosen.what == command::mates ? 1 : 2;
    throw error::usage(std::string(names[which]) +
                       " reads its graphs in one pass: no --parts, --part, --checkpoint or --geng");
  }
}

// --explain: one matrix a switching keeps the spectrum of, in one pass.
void check_explain_options(const options& chosen) {
  if (!chosen.explain) return;
  if (chosen.what != command::cospectral) throw error::usage("--explain belongs to cospectral");
  // Comes before the question of a switching rule, because that one looks at matrix alone, which
  // for a list is just its first entry.
  if (!chosen.table.empty()) throw error::usage("--explain takes one --matrix, not a list");
  if (!switching_rule_for(chosen.matrix)) {
    throw error::usage(std::string("--explain takes --matrix A, S, AC, L, Q or N (a switching need not keep the spectrum of ") +
                       matrix_letter(chosen.matrix) + ")");
  }
  if (split_run(chosen)) throw error::usage("--explain is for a run in one pass (no --geng, --parts or --checkpoint)");
}

// energy's answers belong to it alone; it takes L and --top 1 --bottom 1
// when not told otherwise.
void check_energy_options(command_line& line) {
  // Both checks the energy options and completes them, so it has to run before the checks that
  // read matrix, top or bottom.
  options& chosen = line.chosen;
  if (chosen.what != command::energy) {
    if (chosen.top > 0) throw error::usage("--top belongs to energy");
    if (chosen.bottom > 0) throw error::usage("--bottom belongs to energy");
    // --top and --bottom set the same flag but always store at least 1, so they have been caught
    // by the two tests above; what is left can only be --width.
    if (line.energy_answer_given) throw error::usage("--width belongs to energy");
    return;
  }
  // matrix has a default of its own, so its value cannot show whether it was chosen. matrix_given
  // decides: "energy --matrix Q" keeps Q, plain "energy" gets L.
  if (!line.matrix_given) chosen.matrix = matrix_kind::laplacian;
  if (!chosen.table.empty()) throw error::usage("energy takes one --matrix, not a list");
  if (!energy_applies(chosen.matrix)) {
    throw error::usage(std::string("energy takes --matrix A, L, Q, S or D, not \"") + matrix_letter(chosen.matrix) + "\"");
  }
  // Without this an energy run that names no answer would have no rows to give. --list counts as
  // an answer of its own, so it does not bring in the two extremes.
  if (!line.energy_answer_given && !chosen.list) chosen.top = chosen.bottom = 1;
}

// The matrices the command can take: a list only for cospectral and mates
// and in one pass; AC has no spectrum for the distance commands; a run in parts
// leaves out the graphs D, DL and DQ cannot take only with --connected
// (their warnings and count belong to one reader of the input).
void check_matrices(const command_line& line) {
  // Runs after the energy defaults are in place and after check_per_graph_options, which has
  // already looked at each matrix of a list given to mates.
  const options& chosen = line.chosen;
  if (!chosen.table.empty()) {
    if (chosen.what != command::cospectral && chosen.what != command::mates) {
      throw error::usage("a list of matrices belongs to cospectral and mates");
    }
    // Made by --geng, a table is decided edge class by edge class in one
    // process, each class kept in --checkpoint DIR where there is one.
    const bool generated = chosen.geng_order > 0 && chosen.parts == 0 && chosen.part < 0 && chosen.merge_dirs.empty();
    if (split_run(chosen) && !generated) {
      throw error::usage("a list of matrices is read in one pass or made by --geng in one process"
                         " (no --parts or --part, no --checkpoint without --geng)");
    }
    if (generated && chosen.list) throw error::usage("a list of matrices made by --geng is counted, not listed (no --list)");
  }
  // Only matrix is examined, which suffices: a list gets this far for cospectral, which may take
  // AC, or for mates, whose matrices were checked one by one before.
  if (chosen.what != command::cospectral && !has_spectrum(chosen.matrix)) {
    throw error::usage("AC is a pair of spectra with no distance: only cospectral takes it");
  }
  // With a single matrix the table is empty and any_of is false, so the first operand decides;
  // with a list, one D, DL or DQ anywhere in it is enough.
  const bool any_distance =
      needs_connected(chosen.matrix) || std::any_of(chosen.table.begin(), chosen.table.end(), needs_connected);
  if (split_run(chosen) && any_distance && !chosen.connected_only) {
    throw error::usage("a run in parts of D, DL or DQ needs --connected");
  }
}

// The input file after the command's `used` words, and the options that
// belong to one command or exclude one another.
void read_input_and_check(command_line& line, std::size_t used) {
  // Expects read_command to have run, as nearly every check here depends on the command it stored.
  options& chosen = line.chosen;
  const std::vector<std::string>& words = line.words;
  // One word beyond the command's own is allowed. In "below 0.5 a.g6 b.g6" used is 2 and there are
  // 4 words, more than 3, so the message names words[3], "b.g6".
  if (words.size() > used + 1) {
    throw error::usage("one input file at most (\"" + words[used + 1] + "\" is one too many)");
  }
  const bool file_given = words.size() == used + 1;
  if (file_given) {
    // Has to come before the assignment below, which would replace the catalogue's name while the
    // format still said catalogue.
    if (line.catalogue) throw error::usage("a graph6 file and --catalogue together");
    chosen.input = words[used];
  }
  // First among these checks because it may change matrix, top and bottom, and the later ones must
  // see the final values.
  check_energy_options(line);
  if (chosen.list && chosen.what != command::cospectral && chosen.what != command::energy) {
    throw error::usage("--list belongs to cospectral");
  }
  if (chosen.count_only && chosen.what != command::below && !far_command(chosen.what)) {
    throw error::usage("--count belongs to below, above, farthest and between");
  }
  check_explain_options(chosen);
  check_per_graph_options(chosen);
  check_matrices(line);
  if (chosen.geng_order > 0) {
    if (file_given || line.catalogue) throw error::usage("--geng and an input file together");
    if (line.names_given && chosen.names != naming::graph6) {
      throw error::usage("graphs from --geng are named by their graph6 form, not by number");
    }
    // Set whether or not --names was typed; the only other choice, an explicit number, has just
    // been refused.
    chosen.names = naming::graph6;
  }
  // The name "-" means standard input. With --geng nothing is read, so input is ignored even if it
  // holds that name.
  const bool from_stdin = chosen.geng_order == 0 && chosen.input == "-";
  // --part is covered too, since it sets parts along with the part.
  if (from_stdin && (chosen.parts > 0 || !chosen.checkpoint.empty())) {
    throw error::usage("a run in parts reads a file or --geng, not standard input");
  }
  if (chosen.part >= 0 && chosen.checkpoint.empty()) throw error::usage("--part needs --checkpoint DIR to record it in");
}

// merge DIR...: the directories, and no option but --threads.
options read_merge(command_line& line) {
  // words[0] is "merge" itself, so at least one more word is needed, and every word after it is
  // taken as a directory.
  if (line.words.size() < 2) throw error::usage("merge needs the checkpoint directories of the parts");
  if (!line.only_threads) {
    throw error::usage("merge takes its command and options from the checkpoint (only --threads, --output, --spill, "
                       "--format, --summary, --progress and --quiet)");
  }
  check_output_format(line.chosen);
  // The command, distance and matrix keep their defaults in what is returned. A non-empty
  // merge_dirs is what marks the run as a merge, and check_output_format leaves its count of
  // tables aside when it sees one.
  line.chosen.merge_dirs.assign(line.words.begin() + 1, line.words.end());
  return line.chosen;
}

}  // namespace

// --summary belongs to csv, and a CSV output holds one table.
void check_output_format(const options& chosen) {
  // An empty summary means the option was not given, which is why the option reader refuses an
  // empty file name.
  if (!chosen.summary.empty() && chosen.results_format != output_format::csv) {
    throw error::usage("--summary belongs to --format csv");
  }
  // The switchings are lines under each class, not yet rows of their own.
  if (chosen.results_format == output_format::csv && chosen.merge_dirs.empty() && rows_of(chosen).size() > 1) {
    // Two messages cover all cases, because rows_of gives two sections only for energy with bins
    // and listed energies, and for cospectral with a list of matrices and --list. A third such
    // case there would need its own wording here.
    throw error::usage(chosen.what == command::energy
                           ? "--format csv writes one table: energy's --width, or --top, --bottom and --list"
                           : "--format csv writes one table: a list of matrices with --list is text or json");
  }
}

namespace {

// Two threads unless the process may run on one core only: mpirun binds
// each rank to a core of its own, where a second thread only contends.
int default_search_threads() { return std::min(2, spectral::default_thread_count()); }

}  // namespace

// Each step builds on the one before: all options are stored, then the command is read, then the
// combinations are checked, and the output format comes last. A usage error leaves as an exception
// from whichever step finds it, so the first one met is the one reported.
options parse_options(int argc, const char* const* argv) {
  command_line line;
  // Set before the loop so that --threads, if given, replaces it.
  line.chosen.threads = default_search_threads();
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "-h" || a == "--help") {
      // Returns at once, so no command is needed and the checks are skipped. Arguments before it
      // have been handled already, so a faulty one there still throws first.
      line.chosen.help = true;
      return line.chosen;
    }
    if (a == "--version") {
      line.chosen.version = true;
      return line.chosen;
    }
    // A negative number ("-1") is a command's argument, refused there
    // with the reason, not an unknown option.
    const bool negative_number = a.size() > 1 && a[0] == '-' && (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
    // A lone "-" is a word, which lets it be given as the input file meaning standard input. An
    // empty argument is a word too, not an option.
    if (a.size() <= 1 || a[0] != '-' || negative_number) {
      line.words.push_back(a);
      continue;
    }
    if (a != "--threads" && a != "--output" && a != "--spill" && a != "--format" && a != "--summary" &&
        a != "--progress" && a != "--quiet") {
      // Any option outside the short list clears this for good, even though merge may turn up only
      // later in the arguments; the verdict is left to read_merge.
      line.only_threads = false;
    }
    // Captures k by reference and moves it on, so the loop does not see the value as an argument
    // of its own. The next argument is taken whatever it looks like: "--min -1" works, and
    // "--output --quiet" names a file "--quiet".
    const std::function<std::string()> value = [&]() -> std::string {
      if (k + 1 >= argc) throw error::usage(a + " needs a value");
      return argv[++k];
    };
    // The second reader is tried only if the first returned false, so no value is fetched twice.
    // Names are compared whole, which makes "--threads=4" an unknown option; the value must be a
    // separate argument.
    if (!read_question_option(a, value, line) && !read_run_option(a, value, line.chosen)) {
      throw error::usage("unknown option \"" + a + "\"");
    }
  }
  if (line.words.empty()) throw error::usage("no command given");
  // Must come before read_command, which does not know merge and would refuse it as an unknown
  // command.
  if (line.words[0] == "merge") return read_merge(line);
  // read_command runs first, being an argument of the call, so the checks already find the command
  // and its argument stored.
  read_input_and_check(line, read_command(line));
  // Left to the end because the number of tables depends on top and bottom, which the energy check
  // may just have set: "energy --format csv" is counted with its default answers.
  check_output_format(line.chosen);
  return line.chosen;
}

}  // namespace spectral::search
