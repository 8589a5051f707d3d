/*
 * Writes a run's answers as one CSV table or one JSON document, piece by piece. The constructor
 * opens the JSON object, a row finds its section and goes straight out, and finish closes what is
 * open and fills in sections that had no row. The list of sections and the index of the open one
 * carry the state between calls. Sections must be known, through expect or a first row, before a
 * CSV summary arrives, since that decides its form and destination.
 */
#include "program/structured_output.h"

#include <cstdio>

#include "arithmetic/exact_spectrum.h"
#include "error.h"

namespace spectral::search {

namespace {

// A JSON string: the quote, the backslash and control characters escaped.
std::string json_string(const std::string& s) {
  std::string text = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      text += escaped;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// A CSV cell: quoted only when it holds a comma, a quote or a line break.
void append_csv_cell(const std::string& cell, std::string& line) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    line += cell;
    return;
  }
  line += '"';
  for (const char c : cell) {
    // A quote is written twice, so a"b becomes "a""b".
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

field field::integer(std::uint64_t v) { return integer_text(std::to_string(v)); }

field field::integer_text(const std::string& digits) { return {digits, digits}; }

field field::number(long double v) {
  char buffer[64];
  const std::string text(buffer, format_distance(v, buffer));
  return {text, text};
}

field field::text(const std::string& s) { return {s, json_string(s)}; }

field field::name(const graph_label& g, naming names) {
  if (names == naming::graph6) return text(std::string(g.form));
  return integer_text(std::to_string(g.number));
}

field field::list(const std::vector<field>& items) {
  // Integer items 3 and 5 give the cell 3 5 and the JSON [3, 5]; no items give an empty cell and
  // [].
  field all{"", "["};
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) {
      all.csv += ' ';
      all.json += ", ";
    }
    all.csv += items[k].csv;
    all.json += items[k].json;
  }
  all.json += ']';
  return all;
}

structured_output::structured_output(result_output& out, output_format format, std::string what,
                                     std::string matrix, std::string summary_file)
    : out_(out), format_(format), summary_file_(std::move(summary_file)) {
  if (format_ == output_format::json) {
    // The brace stays open here, so whatever follows starts with its own comma.
    out_.write("{\"command\": " + json_string(what) + ", \"matrix\": " + json_string(matrix));
  }
}

void structured_output::expect(const std::vector<const rows_layout*>& layouts) {
  for (const rows_layout* layout : layouts) find(*layout);
}

// Index of the section for this layout, added if new. Layouts are matched by address, so callers
// must pass the same object each time and keep it alive until finish.
std::size_t structured_output::find(const rows_layout& layout) {
  for (std::size_t k = 0; k < sections_.size(); ++k) {
    if (sections_[k].layout == &layout) return k;
  }
  if (format_ == output_format::csv && !sections_.empty()) {
    throw error::failure(std::string("a CSV output holds one table, not also \"") + layout.name + "\"");
  }
  sections_.push_back({&layout, false});
  return sections_.size() - 1;
}

void structured_output::close_open_section() {
  if (open_ == no_section) return;
  if (format_ == output_format::json) out_.write("\n]");
  open_ = no_section;
}

void structured_output::csv_header(const rows_layout& layout) {
  for (std::size_t c = 0; c < layout.columns.size(); ++c) {
    if (c > 0) line_ += ',';
    append_csv_cell(layout.columns[c], line_);
  }
  line_ += '\n';
}

// Rows of one JSON section must come together: returning to an earlier layout would write its key
// a second time.
void structured_output::row(const rows_layout& layout, const std::vector<field>& fields) {
  const std::size_t k = find(layout);
  // Taken only after find, which may grow the vector and move its elements.
  section& s = sections_[k];
  line_.clear();
  if (format_ == output_format::csv) {
    if (!s.opened) csv_header(layout);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      if (c > 0) line_ += ',';
      append_csv_cell(fields[c].csv, line_);
    }
    line_ += '\n';
  } else {
    if (open_ != k) {
      close_open_section();
      line_ += ",\n" + json_string(layout.name) + ": [\n";
    } else {
      line_ += ",\n";
    }
    line_ += '{';
    for (std::size_t c = 0; c < fields.size(); ++c) {
      if (c > 0) line_ += ", ";
      line_ += json_string(layout.columns[c]) + ": " + fields[c].json;
    }
    line_ += '}';
  }
  // Stops a second CSV header, and tells finish that the section needs no empty table or array.
  s.opened = true;
  open_ = k;
  out_.write(line_);
}

void structured_output::summary(const named_fields& items) {
  if (format_ == output_format::json) {
    close_open_section();
    std::string text = ",\n\"summary\": {";
    for (std::size_t k = 0; k < items.size(); ++k) {
      text += (k > 0 ? ", " : "") + json_string(items[k].first) + ": " + items[k].second.json;
    }
    out_.write(text + "}");
    return;
  }
  // As "name: value" lines for standard error, else as CSV rows.
  const bool to_stderr = summary_file_.empty() && !sections_.empty();
  for (const auto& [name, value] : items) {
    if (to_stderr) {
      summary_text_ += name + ": " + value.csv + "\n";
    } else {
      append_csv_cell(name, summary_text_);
      summary_text_ += ',';
      append_csv_cell(value.csv, summary_text_);
      summary_text_ += '\n';
    }
  }
}

void structured_output::finish() {
  if (format_ == output_format::json) {
    close_open_section();
    std::string text;
    for (const section& s : sections_) {
      if (!s.opened) text += ",\n" + json_string(s.layout->name) + ": []";
    }
    out_.write(text + "}\n");
    return;
  }
  // An output that is not writing gets no headers, and its summary goes neither to standard error
  // nor to the summary file.
  if (!out_.writing()) return;
  for (section& s : sections_) {
    if (s.opened) continue;
    line_.clear();
    csv_header(*s.layout);
    out_.write(line_);
    s.opened = true;
  }
  if (sections_.empty()) {
    // No rows: the summary is the answer, the one table.
    out_.write("name,value\n" + summary_text_);
  } else if (summary_file_.empty()) {
    if (!summary_text_.empty()) {
      // Anything still buffered in stdout goes out first, so the summary follows it when both
      // streams share a terminal.
      std::fflush(stdout);
      std::fputs(summary_text_.c_str(), stderr);
    }
  } else {
    result_output file(true, summary_file_);
    file.write("name,value\n" + summary_text_);
    file.close();
  }
}

}  // namespace spectral::search
