// The driver and menu of laplacian_energy.
#include "energy_tool.h"

#include <cstdio>
#include <iostream>

#include "catalogue_pass.h"
#include "interrupt_cleanup.h"
#include "menu_input.h"
#include "tool_errors.h"

namespace {

constexpr const char* tool_name = "laplacian_energy";

void run_menu(const sorted_run& run) {
  std::int64_t choice = 0;
  while (askMenuChoice(
      "Choose one of listed options for display distances and push ENTER button: \n 1)Display all energies \n "
      "2)Display all energies sorted ascending \n",
      " 3)Display all energies sorted descending \n 4)Exit\n", choice)) {
    switch (choice) {
      case 1:
        try {
          printAllEnergies();
        } catch (const missing_energies& error) {
          std::fflush(stdout);
          std::fprintf(stderr, "%s: %s; it is written by the energy pass of this run\n", tool_name, error.what());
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

int runEnergyTool() {
  installInterruptCleanup(tool_name);
  try {
    symmetric_matrix read(1, 0.0L);
    std::unique_ptr<catalogue_input> catalogue = openCatalogue(tool_name, "graphs_L.txt");
    if (!catalogue) return 1;
    text_output report("Spectrum.txt");
    std::int64_t graph_count = 0;
    {
      output_file array("array.dat");
      const catalogue_pass_settings settings{tool_name, graph_matrix_kind::as_read, true};
      graph_count = runCataloguePass(settings, *catalogue, report, array, read, read);
      array.close();
    }
    report.stream().flush();
    report.check();

    countEnergies(graph_count);
    const std::unique_ptr<sorted_run> run = externalSort("energy.dat", "Sorting energies, please wait...");
    run_menu(*run);

    report.close();
    return 0;
  } catch (const file_error& error) {
    return reportFileError(tool_name, error);
  }
}
