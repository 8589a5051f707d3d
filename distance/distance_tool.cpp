// The driver of the distance tools: the four passes, strictly one after the
// other, each starting after the previous one has closed what it wrote.
#include "distance_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "counting_pass.h"
#include "external_sort.h"
#include "interrupt_cleanup.h"
#include "tool_errors.h"

int runDistanceTool(const distance_tool_variant& variant) {
  installInterruptCleanup(variant.tool_name);
  try {
    symmetric_matrix read(1, 0.0L);
    symmetric_matrix graph(1, 0.0L);
    // The catalogue is opened before anything is created, so that a run in
    // the wrong directory leaves the files of an earlier run alone.
    std::unique_ptr<catalogue_input> catalogue = openCatalogue(variant.tool_name, "graphs.txt");
    if (!catalogue) return 1;
    text_output report(variant.spectra_report);
    std::int64_t graph_count = 0;
    {
      output_file array("array.dat");
      const catalogue_pass_settings settings{variant.tool_name, variant.kind, false};
      graph_count = runCataloguePass(settings, *catalogue, report, array, read, graph);
      array.close();
    }
    report.stream().flush();
    report.check();

    std::unique_ptr<sorted_run> run;
    {
      sorted_run_builder sort;
      countDistances(variant.tool_name, graph_count, sort);
      run = sort.finish("Sorting distances, please wait...");
    }
    runDistanceMenu(variant, *run);

    report.close();
    return 0;
  } catch (const file_error& error) {
    return reportFileError(variant.tool_name, error);
  }
}
