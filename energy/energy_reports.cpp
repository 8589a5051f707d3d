/*
 * Writes the three energy reports through write_all, one energy_line per record; they differ in
 * the run read, the file name and the direction. Ascending and descending reports use the same
 * sorted run, so no second sort is needed.
 */
#include "energy_records.h"
#include "energy_tool.h"
#include "number_text.h"
#include "report_writer.h"

namespace spectral::energy {

namespace {

using runs::result_record;
using runs::sorted_run;

bool keep_all(const result_record&) { return true; }

// An energy record as a report line: "graph : energy".
std::size_t energy_line(const result_record& record, char* text) {
  std::size_t length = console::format_integer(layout::get_int32(record.bytes + records::graph_number_offset), text);
  text[length++] = ' ';
  text[length++] = ':';
  text[length++] = ' ';
  length += console::format_general(runs::record_key(record), 12, text + length);
  text[length++] = '\n';
  return length;
}

void write_all(const sorted_run& run, const char* report_name, bool descending) {
  runs::report_writer report(report_name, energy_line);
  runs::write_range(run, 0, run.record_count(), descending, report, keep_all);
  report.close();
}

}  // namespace

// The opened run is a temporary that lives until write_all returns. It is opened before the report
// is created, so a missing energy.dat leaves All_Energies.txt untouched.
void printAllEnergies() { write_all(*sorted_run::open_existing("energy.dat"), "All_Energies.txt", false); }
void printAllEnergiesAscending(const sorted_run& run) { write_all(run, "Energies_Ascending.txt", false); }
void printAllEnergiesDescending(const sorted_run& run) { write_all(run, "Energies_Descending.txt", true); }

}  // namespace spectral::energy
