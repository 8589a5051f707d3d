// What the three distance tools differ in: the graph matrix, the spectra
// report, the menu wording and the query report names.
#include "adjacency_rule.h"
#include "distance_tool.h"

namespace spectral::distance {

namespace {
// The menu text comes in two parts, options 1 to 3 and 4 to 7. The signless Laplacian and
// Laplacian variants share both, so a change here shows in both tools.
constexpr const char* shared_menu_first =
    "Choose one of listed options for display distances and push ENTER button: \n 1)Display all distances \n "
    "2)Display all distances sorted ascending \n 3)Display all distances sorted descending \n";
constexpr const char* shared_menu_second =
    " 4)Distances less/larger than selected value \n 5)k least/the largest distances \n 6)Distances in specific "
    "numerous interval \n 7)Exit\n";
}  // namespace

// The report names stand in the order of menu options 1 to 6. Options 1, 4, 5 and 6 share
// slaplacian_result.txt, so each of these queries replaces the report of the one before.
const distance_tool_variant slaplacian_variant = {
    "slaplacian_distances",
    catalogue::graph_matrix_kind::signless_laplacian,
    adjacency_problem,
    "slaplacian_spectra.txt",
    shared_menu_first,
    shared_menu_second,
    {"slaplacian_result.txt", "slaplacian_distances_ascending.txt", "slaplacian_distances_descending.txt",
     "slaplacian_result.txt", "slaplacian_result.txt", "slaplacian_result.txt"},
};

// Differs from slaplacian_variant only in the tool name, the matrix kind and the file names; the
// names repeat in the same pattern.
const distance_tool_variant laplacian_variant = {
    "laplacian_distances",
    catalogue::graph_matrix_kind::laplacian,
    adjacency_problem,
    "laplacian_spectra.txt",
    shared_menu_first,
    shared_menu_second,
    {"laplacian_result.txt", "laplacian_distances_ascending.txt", "laplacian_distances_descending.txt",
     "laplacian_result.txt", "laplacian_result.txt", "laplacian_result.txt"},
};

// The six options have six report names, so answers to different options stay side by side. The
// menu is spelled out because its wording and spacing differ from the shared text.
const distance_tool_variant adjacency_variant = {
    "adjacency_distances",
    catalogue::graph_matrix_kind::as_read,
    adjacency_problem,
    "graphs_spectra.txt",
    "Choose one of the listed options for displaying distances and push ENTER button:\n 1) All distances \n 2) "
    "All distances sorted ascending \n 3) All distances sorted descending \n",
    " 4) Distances less/larger than a selected value \n 5) k least/largest distances \n 6) Distances in a "
    "specific numeric interval \n 7) Exit\n",
    {"all_distances.txt", "distances_ascending.txt", "distances_descending.txt", "dist_less_largest.txt",
     "k_distances.txt", "distances_in_interval.txt"},
};

}  // namespace spectral::distance
