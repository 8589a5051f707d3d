// The driver and menu of laplacian_energy.
#include "energy_tool.h"

#include <cstdio>
#include <iostream>

#include <cmath>

#include "catalogue_pass.h"
#include "energy_sink.h"
#include "error.h"
#include "interrupt_cleanup.h"
#include "laplacian_rule.h"
#include "menu_input.h"
#include "number_text.h"
#include "open_catalogue.h"

namespace spectral::energy {

namespace {

constexpr const char* tool_name = "laplacian_energy";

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

int run_energy_tool(const runs::tool_settings& settings) {
  runs::install_interrupt_cleanup(tool_name);
  try {
    const std::unique_ptr<files::catalogue_input> catalogue = catalogue::open_catalogue("graphs_L.txt");
    files::text_output report("Spectrum.txt");
    report.stream().precision(12);
    std::int64_t graph_count = 0;
    catalogue::catalogue_pass_summary read;
    {
      files::output_file array("array.dat");
      energy_sink sink(report, array);
      const catalogue::catalogue_pass_settings pass{tool_name, catalogue::graph_matrix_kind::as_read,
                                                    settings.threads, laplacian_problem};
      graph_count = catalogue::run_catalogue_pass(pass, *catalogue, sink, &read);
      array.close();
    }
    report.stream().flush();
    report.check();

    count_energies(graph_count, settings.sort);
    const std::unique_ptr<runs::sorted_run> run =
        runs::externalSort("energy.dat", "Sorting energies, please wait...", settings.sort);
    run_menu(*run);

    report.close();
    return catalogue::report_if_incomplete(tool_name, catalogue->name(), read)
               ? 0
               : catalogue::incomplete_catalogue_status;
  } catch (const error& e) {
    return report_error(tool_name, e);
  }
}

}  // namespace spectral::energy
