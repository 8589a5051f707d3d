// The driver of the distance tools: the four passes, strictly one after the
// other, each starting after the previous one has closed what it wrote.
#include "distance_tool.h"

#include <cstdio>
#include <string>

#include "catalogue_pass.h"
#include "counting_pass.h"
#include "error.h"
#include "external_sort.h"
#include "interrupt_cleanup.h"
#include "open_catalogue.h"
#include "spectrum_sink.h"

namespace spectral::distance {

int run_distance_tool(const distance_tool_variant& variant, const runs::tool_settings& settings) {
  runs::install_interrupt_cleanup(variant.tool_name);
  try {
    // The catalogue is opened before anything is created, so that a run in
    // the wrong directory leaves the files of an earlier run alone.
    const std::unique_ptr<files::catalogue_input> catalogue = catalogue::open_catalogue("graphs.txt");
    files::text_output report(variant.spectra_report);
    report.stream().precision(12);
    std::int64_t graph_count = 0;
    catalogue::catalogue_pass_summary read;
    {
      files::output_file array("array.dat");
      spectrum_sink sink(report, array);
      const catalogue::catalogue_pass_settings pass{variant.tool_name, variant.kind, settings.threads,
                                                    variant.check_matrix};
      graph_count = catalogue::run_catalogue_pass(pass, *catalogue, sink, &read);
      array.close();
    }
    report.stream().flush();
    report.check();

    std::unique_ptr<runs::sorted_run> run;
    {
      runs::sorted_run_builder sort(settings.sort);
      count_distances(variant.tool_name, graph_count, settings.sort, sort);
      run = sort.finish("Sorting distances, please wait...");
    }
    run_distance_menu(variant, *run);

    report.close();
    return catalogue::report_if_incomplete(variant.tool_name, catalogue->name(), read)
               ? 0
               : catalogue::incomplete_catalogue_status;
  } catch (const error& e) {
    return report_error(variant.tool_name, e);
  }
}

}  // namespace spectral::distance
