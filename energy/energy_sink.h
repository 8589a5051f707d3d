// The energy tool's sink for the catalogue pass.
#ifndef SPECTRAL_ENERGY_ENERGY_SINK_H
#define SPECTRAL_ENERGY_ENERGY_SINK_H

#include <cmath>

#include "catalogue_pass.h"
#include "energy_records.h"
#include "file_io.h"
#include "number_text.h"

namespace spectral::energy {

// The energy tool's sink: each graph's entry in "Spectrum.txt", with 2m
// after the eigenvalues, and its 544-byte record in "array.dat".
class energy_sink : public catalogue::graph_sink {
 public:
  energy_sink(files::text_output& report, files::output_file& array) : report_(report), array_(array) {}

  // 2m is the trace of the matrix read; a graph whose trace is not finite
  // cannot be stored.
  bool storable(const catalogue::catalogue_graph& graph) override {
    return std::isfinite(matrix::Two_Times_Edges(graph.read));
  }

  void store(const catalogue::catalogue_graph& graph) override {
    const long double two_times_edges = matrix::Two_Times_Edges(graph.read);
    std::ostream& out = report_.stream();
    catalogue::write_report_entry(out, graph);
    out << "\n\n";
    console::write_number(out, two_times_edges);
    out << "\n\n\n";
    report_.check();
    unsigned char record[records::energy_spectrum_record_size];
    catalogue::encode_spectrum_record(record, static_cast<std::int32_t>(graph.header.graph_number),
                                      graph.eigenvalues);
    layout::put_extended(record + records::two_times_edges_offset, two_times_edges);
    array_.write(record, sizeof record);
  }

 private:
  files::text_output& report_;
  files::output_file& array_;
};

}  // namespace spectral::energy

#endif
