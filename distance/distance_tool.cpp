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
#include "pass_manifest.h"
#include "program_arguments.h"
#include "run_manifest.h"
#include "spectrum_sink.h"

namespace spectral::distance {

namespace {
constexpr const char* catalogue_name = "graphs.txt";
}  // namespace

int run_distance_tool(const distance_tool_variant& variant, const runs::tool_settings& settings, bool reuse) {
  files::install_interrupt_cleanup(variant.tool_name);
  try {
    // The catalogue is opened before anything is created, so that a run in
    // the wrong directory leaves the files of an earlier run alone.
    const std::unique_ptr<files::catalogue_input> catalogue = catalogue::open_catalogue(catalogue_name);
    const console::catalogue_fingerprint fingerprint = console::fingerprint_of(catalogue_name);
    if (reuse) {
      console::run_manifest found;
      const std::string why = console::why_not_reusable(variant.tool_name, catalogue_name, fingerprint, found);
      if (why.empty()) {
        std::fprintf(stderr, "%s: --reuse: the files here are from this catalogue; straight to the menu\n",
                     variant.tool_name);
        // The name comes from the manifest because the sorted records may be in either sort1.dat
        // or sort2.dat.
        const runs::sorted_run run(found.result);
        run_distance_menu(variant, run);
        return catalogue::report_if_incomplete(variant.tool_name, catalogue_name, catalogue::manifest_summary(found))
                   ? 0
                   : catalogue::incomplete_catalogue_status;
      }
      std::fprintf(stderr, "%s: --reuse: %s; running every pass\n", variant.tool_name, why.c_str());
    }
    // Before any file is truncated: an interrupted run leaves no manifest.
    console::remove_run_manifest();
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
      // count_distances opens array.dat by name, so the file must be complete and closed before
      // that pass begins.
      array.close();
    }
    // The flush pushes buffered text out first, so that check() covers the whole report before the
    // long passes start.
    report.stream().flush();
    report.check();

    std::unique_ptr<runs::sorted_run> run;
    {
      // The builder lives only in this block, so it is destroyed before the menu starts; run,
      // declared outside, is what remains of the sort.
      runs::sorted_run_builder sort(settings.sort);
      count_distances(variant.tool_name, graph_count, settings.sort, sort);
      run = sort.finish("Sorting distances, please wait...");
    }
    // The report is closed before the manifest that lists it is written. A throw in any earlier
    // pass skips the manifest, so a later --reuse finds none and runs every pass.
    report.close();
    console::write_run_manifest(catalogue::finished_run_manifest(
        variant.tool_name, catalogue_name, fingerprint, read, run->name(),
        {variant.spectra_report, "array.dat", "distances.dat", "sort1.dat", "sort2.dat"}));
    run_distance_menu(variant, *run);

    // An incomplete catalogue does not keep the menu from running; it changes the exit status
    // here, once the user has left the menu.
    return catalogue::report_if_incomplete(variant.tool_name, catalogue->name(), read)
               ? 0
               : catalogue::incomplete_catalogue_status;
  } catch (const error& e) {
    // Only spectral::error becomes an exit status here; other exceptions, such as std::bad_alloc,
    // pass on to the caller.
    return report_error(variant.tool_name, e);
  }
}

int run_distance_program(const distance_tool_variant& variant, int argc, char** argv) {
  const console::program_arguments arguments =
      console::read_program_arguments({variant.tool_name, distance_help(variant), true}, argc, argv);
  // Leaves before any catalogue or result file is opened when the command line alone settled the
  // run.
  if (arguments.finished) return arguments.status;
  return run_distance_tool(variant, runs::tool_settings::for_programs(), arguments.reuse);
}

}  // namespace spectral::distance
