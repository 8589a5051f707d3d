// The answers as data, for --format csv and --format json: rows of named
// fields, and the summary ("graphs: ...") kept apart from them.
//
//   csv   one table on the results' output: a header line of column
//         names, then a line per row (RFC 4180: a field holding a comma, a
//         quote or a line break is quoted, quotes doubled).  A list (a
//         class's graphs, a polynomial's coefficients) is one field, its
//         items separated by spaces as in the text form.  The summary is
//         no row of that table: it goes to --summary FILE as a table of
//         its own ("name,value"), or else to standard error as
//         "name: value" lines, so that pandas.read_csv, R's read.csv and a
//         spreadsheet read the results as they stand.  A command without
//         rows (cospectral without --list, below --count) has its summary
//         as the one table on the results' output, "name,value".
//   json  one document on the results' output:
//           {"command": "below", "matrix": "Q", "summary": {...},
//            "pairs": [{...}, ...]}
//         every section under its own key, in the order the answers come;
//         a section that had no rows is an empty array.
//
// Numbers are written as the text form writes them: distances and energies
// with 12 significant digits ("%.12Lg"), counts and coefficients as exact
// integers (JSON numbers of any length; Python's json reads them exactly).
// A graph named by number is a JSON number, by graph6 form a string.
#ifndef SPECTRAL_SEARCH_PROGRAM_STRUCTURED_OUTPUT_H
#define SPECTRAL_SEARCH_PROGRAM_STRUCTURED_OUTPUT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commands/pair_order.h"
#include "commands/question.h"
#include "program/answer_rows.h"
#include "program/result_output.h"

namespace spectral::search {

enum class output_format { text, csv, json };

// One value, as a CSV cell and as a JSON value.
struct field {
  std::string csv;
  std::string json;

  static field integer(std::uint64_t v);
  // An exact integer already in decimal ("-12", any length).
  static field integer_text(const std::string& digits);
  static field number(long double v);
  static field text(const std::string& s);
  static field name(const graph_label& g, naming names);
  static field list(const std::vector<field>& items);
};

using named_fields = std::vector<std::pair<std::string, field>>;

class structured_output {
 public:
  // `what` and `matrix` head the JSON document; summary_file is --summary
  // ("" for standard error), used by csv only.
  structured_output(result_output& out, output_format format, std::string what, std::string matrix,
                    std::string summary_file);
  // The sections the answers will hold, so that one that gets no row is
  // still written (a CSV header, an empty JSON array).  A CSV output takes
  // one section only (the options refuse a second before anything runs).
  void expect(const std::vector<const rows_layout*>& layouts);
  // One row of `layout`: a field for each of its columns.
  void row(const rows_layout& layout, const std::vector<field>& fields);
  void summary(const named_fields& items);
  // Ends the document (JSON), writes a CSV table that had no row as its
  // header alone, and the summary file.  Throws spectral::error when the
  // summary file cannot be written.
  void finish();

 private:
  struct section {
    const rows_layout* layout;
    bool opened = false;
  };
  std::size_t find(const rows_layout& layout);
  void close_open_section();
  void csv_header(const rows_layout& layout);

  result_output& out_;
  output_format format_;
  std::string summary_file_;
  std::vector<section> sections_;
  std::size_t open_ = no_section;
  static constexpr std::size_t no_section = ~std::size_t{0};
  std::string summary_text_;
  std::string line_;
};

}  // namespace spectral::search

#endif
