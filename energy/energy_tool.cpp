// The driver and menu of laplacian_energy.
#include "energy_tool.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <cmath>

#include "catalogue_pass.h"
#include "energy_sink.h"
#include "error.h"
#include "interrupt_cleanup.h"
#include "laplacian_rule.h"
#include "menu_input.h"
#include "number_text.h"
#include "open_catalogue.h"
#include "pass_manifest.h"
#include "program_arguments.h"
#include "run_manifest.h"

namespace spectral::energy {

namespace {

constexpr const char* tool_name = "laplacian_energy";
constexpr const char* catalogue_name = "graphs_L.txt";

// The doubled backslashes in the example print as \n, which the shell's printf then turns into
// line breaks.
std::string help_text() {
  return std::string(
    "Usage: laplacian_energy [--reuse]\n"
    "\n"
    "Reads the catalogue \"graphs_L.txt\" in the working directory (a header line\n"
    "\"Graph k, n = N\", then the N rows of the graph's Laplacian matrix D - A,\n"
    "for each graph), computes each graph's Laplacian spectrum and its Laplacian\n"
    "energy (the sum of |mu - 2m/n| over the eigenvalues mu), sorts the energies\n"
    "and lists them from a menu on standard input.\n"
    "\n"
    "Files written in the working directory:\n"
    "  Spectrum.txt       header, matrix, spectrum and 2m of every graph\n"
    "  array.dat          544-byte spectrum record per graph\n"
    "  energy.dat         32-byte energy record per graph, in catalogue order\n"
    "  sort1.dat, sort2.dat  the records sorted by energy (one holds them, the\n"
    "                     other is empty)\n"
    "  run_manifest.txt   what --reuse checks, written last\n"
    "\n"
    "Menu answers, one per line:\n"
    "  1  all energies in catalogue order  -> All_Energies.txt\n"
    "  2  all energies, ascending          -> Energies_Ascending.txt\n"
    "  3  all energies, descending         -> Energies_Descending.txt\n"
    "  4  exit (so does the end of standard input)\n"
    "Example: printf '2\\n4\\n' | laplacian_energy\n"
    "\n") + console::run_program_help_tail("laplacian_energy");
}

// Asks until option 4 is chosen or ask_menu_choice returns false, as at the end of standard input;
// a number without a case just brings the menu up again.
void run_menu(const runs::sorted_run& run) {
  std::int64_t choice = 0;
  while (console::ask_menu_choice(
      "Choose one of listed options for display distances and push ENTER button: \n 1)Display all energies \n "
      "2)Display all energies sorted ascending \n",
      " 3)Display all energies sorted descending \n 4)Exit\n", choice)) {
    switch (choice) {
      case 1:
        try {
          printAllEnergies();
        } catch (const error& e) {
          // A missing energy.dat does not end the menu, since options 2 and 3 read the run already
          // open. Other errors go on to the handler in run_energy_tool.
          if (e.kind() != error_kind::missing_file) throw;
          std::fflush(stdout);
          std::fprintf(stderr, "%s: %s; it is written by the energy pass of this run\n", tool_name, e.what());
        }
        break;
      case 2: printAllEnergiesAscending(run); break;
      case 3: printAllEnergiesDescending(run); break;
      case 4: return;
      default: break;
    }
  }
}

}  // namespace

// Runs the passes in the order their files depend on: catalogue to array.dat, array.dat to
// energy.dat, energy.dat to the sorted run, then the manifest and the menu. With reusable files
// the passes are skipped. An error caught here becomes the exit status through report_error.
int run_energy_tool(const runs::tool_settings& settings, bool reuse) {
  files::install_interrupt_cleanup(tool_name);
  try {
    const std::unique_ptr<files::catalogue_input> catalogue = catalogue::open_catalogue(catalogue_name);
    // Taken before the passes and used twice: checked against an earlier manifest for --reuse, and
    // stored in the new one.
    const console::catalogue_fingerprint fingerprint = console::fingerprint_of(catalogue_name);
    if (reuse) {
      console::run_manifest found;
      const std::string why = console::why_not_reusable(tool_name, catalogue_name, fingerprint, found);
      // An empty reason means the files can be used; otherwise the reason is printed and the full
      // run follows.
      if (why.empty()) {
        std::fprintf(stderr, "%s: --reuse: the files here are from this catalogue; straight to the menu\n",
                     tool_name);
        // The manifest names the run, as either sort1.dat or sort2.dat may hold the records.
        const runs::sorted_run run(found.result);
        run_menu(run);
        return catalogue::report_if_incomplete(tool_name, catalogue_name, catalogue::manifest_summary(found))
                   ? 0
                   : catalogue::incomplete_catalogue_status;
      }
      std::fprintf(stderr, "%s: --reuse: %s; running every pass\n", tool_name, why.c_str());
    }
    // Before any file is truncated: an interrupted run leaves no manifest.
    console::remove_run_manifest();
    files::text_output report("Spectrum.txt");
    report.stream().precision(12);
    std::int64_t graph_count = 0;
    catalogue::catalogue_pass_summary read;
    {
      // Closed and gone at the end of this scope, before count_energies reads array.dat back.
      files::output_file array("array.dat");
      energy_sink sink(report, array);
      // The matrix is taken as read because the catalogue already holds the Laplacian D - A.
      const catalogue::catalogue_pass_settings pass{tool_name, catalogue::graph_matrix_kind::as_read,
                                                    settings.threads, laplacian_problem};
      graph_count = catalogue::run_catalogue_pass(pass, *catalogue, sink, &read);
      array.close();
    }
    // Flushing first lets a failed write show up here, before the energies are counted and sorted.
    report.stream().flush();
    report.check();

    count_energies(graph_count, settings.sort);
    const std::unique_ptr<runs::sorted_run> run =
        runs::externalSort("energy.dat", "Sorting energies, please wait...", settings.sort);
    report.close();
    // Written after the report is closed, so that it lists finished files, and before the menu, so
    // that a run stopped at the menu can still be reused.
    console::write_run_manifest(catalogue::finished_run_manifest(
        tool_name, catalogue_name, fingerprint, read, run->name(),
        {"Spectrum.txt", "array.dat", "energy.dat", "sort1.dat", "sort2.dat"}));
    run_menu(*run);

    // An incomplete catalogue does not stop the run: the menu has already served the graphs that
    // were read, and the exit status tells the difference.
    return catalogue::report_if_incomplete(tool_name, catalogue->name(), read)
               ? 0
               : catalogue::incomplete_catalogue_status;
  } catch (const error& e) {
    return report_error(tool_name, e);
  }
}

int run_energy_program(int argc, char** argv) {
  const console::program_arguments arguments =
      console::read_program_arguments({tool_name, help_text(), true}, argc, argv);
  // The arguments alone settled the outcome, so the catalogue is not opened and no file is
  // written.
  if (arguments.finished) return arguments.status;
  return run_energy_tool(runs::tool_settings::for_programs(), arguments.reuse);
}

}  // namespace spectral::energy
