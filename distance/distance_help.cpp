// The --help text of the distance tools, made from each variant's data.
#include <string>

#include "distance_tool.h"
#include "program_arguments.h"

namespace spectral::distance {

namespace {
// as_read leaves the switch by break, so it and any value outside the enumerators share the last
// return; with no default, a compiler can warn when a new kind has no case.
const char* matrix_words(catalogue::graph_matrix_kind kind) {
  switch (kind) {
    case catalogue::graph_matrix_kind::signless_laplacian: return "signless Laplacian Q = D + A";
    case catalogue::graph_matrix_kind::laplacian: return "Laplacian L = D - A";
    case catalogue::graph_matrix_kind::as_read: break;
  }
  return "adjacency matrix A";
}
}  // namespace

std::string distance_help(const distance_tool_variant& variant) {
  // A std::string rather than the variant's pointer, because the text below is joined with +,
  // which cannot add two char pointers.
  const std::string name = variant.tool_name;
  const query_report_names& r = variant.reports;
  // The tool name, the matrix words and the report names follow the variant. The record sizes, the
  // other file names and the menu numbers are plain text, so they must be edited here when the
  // record layouts or run_distance_menu change. The doubled backslashes print as \n, which the
  // shell's printf turns into line ends: 5 picks the query, 10 is k, 1 asks for the least and 7
  // leaves the menu.
  return "Usage: " + name + " [--reuse]\n" +
         "\n"
         "Reads the catalogue \"graphs.txt\" in the working directory (a header line\n"
         "\"Graph k, n = N\", then the N rows of an adjacency matrix, for each graph),\n"
         "computes the spectrum of each graph's " + matrix_words(variant.kind) + ",\n"
         "the L1 distance of the sorted spectra of every pair of graphs, sorts the\n"
         "distances and answers queries from a menu on standard input.\n"
         "\n"
         "Files written in the working directory:\n"
         "  " + variant.spectra_report + "   header, matrix and spectrum of every graph\n"
         "  array.dat          528-byte spectrum record per graph\n"
         "  distances.dat      32-byte distance record per pair, in pair order\n"
         "  sort1.dat, sort2.dat  the records sorted by distance (one holds them,\n"
         "                     the other is empty)\n"
         "  run_manifest.txt   what --reuse checks, written last\n"
         "\n"
         "Menu answers, one per line:\n"
         "  1  all distances in pair order        -> " + r.all + "\n"
         "  2  all distances, ascending           -> " + r.ascending + "\n"
         "  3  all distances, descending          -> " + r.descending + "\n"
         "  4  then a value, then 1 (less than it) or 2 (larger) -> " + r.less_or_larger + "\n"
         "  5  then k, then 1 (k least) or 2 (k largest)        -> " + r.k_distances + "\n"
         "  6  then the left end, then the right end of an interval -> " + r.interval + "\n"
         "  7  exit (so does the end of standard input)\n"
         "Example: printf '5\\n10\\n1\\n7\\n' | " + name + "   (the ten least distances)\n"
         "\n"
         + console::run_program_help_tail(name);
}

}  // namespace spectral::distance
