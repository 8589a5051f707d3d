// The distance tools' sink for the catalogue pass: each graph's entry in the
// spectra report and its 528-byte spectrum_record in "array.dat".
#ifndef SPECTRAL_DISTANCE_SPECTRUM_SINK_H
#define SPECTRAL_DISTANCE_SPECTRUM_SINK_H

#include "catalogue_pass.h"
#include "file_io.h"
#include "spectrum_record.h"

namespace spectral::distance {

class spectrum_sink : public catalogue::graph_sink {
 public:
  spectrum_sink(files::text_output& report, files::output_file& array) : report_(report), array_(array) {}

  void store(const catalogue::catalogue_graph& graph) override {
    std::ostream& out = report_.stream();
    catalogue::write_report_entry(out, graph);
    out << "\n\n\n";
    report_.check();
    unsigned char record[catalogue::records::spectrum_record_size];
    catalogue::encode_spectrum_record(record, static_cast<std::int32_t>(graph.header.graph_number),
                                      graph.eigenvalues);
    array_.write(record, sizeof record);
  }

 private:
  files::text_output& report_;
  files::output_file& array_;
};

}  // namespace spectral::distance

#endif
