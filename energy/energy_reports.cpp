#include "energy_tool.h"
#include "report_writer.h"

namespace {
bool keep_all(const result_record&) { return true; }
}  // namespace

void printAllEnergies() {
  std::unique_ptr<sorted_run> energies;
  try {
    energies = std::make_unique<sorted_run>("energy.dat");
  } catch (const file_error& error) {
    throw missing_energies(error);
  }
  report_writer report("All_Energies.txt", line_kind::energy);
  writeRange(*energies, 0, energies->record_count(), false, report, keep_all);
  report.close();
}

void printAllEnergiesAscending(const sorted_run& run) {
  report_writer report("Energies_Ascending.txt", line_kind::energy);
  writeRange(run, 0, run.record_count(), false, report, keep_all);
  report.close();
}

void printAllEnergiesDescending(const sorted_run& run) {
  report_writer report("Energies_Descending.txt", line_kind::energy);
  writeRange(run, 0, run.record_count(), true, report, keep_all);
  report.close();
}
