// distribution_bins: the histogram counts of the values in a run file of
// 32-byte result records ("sort1.dat", "sort2.dat", "distances.dat",
// "energy.dat") or in a query report, for plot_distribution to draw.
//
// The file is streamed in blocks, so memory stays the same for any size.  A
// sorted run file is binned in one pass: its first and last keys bound every
// key.  Any other file takes a second pass, the first one finding the range.
//
// Output, on standard output: "key: value" lines describing the data, then
// one line per bin, "low high count".
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "result_record.h"

namespace {

constexpr const char* program = "distribution_bins";

constexpr const char* usage_text =
    "Usage: distribution_bins [--bins N] [--pairs | --graphs] [--binary | --text] FILE\n"
    "Prints the histogram counts of the values in FILE: the keys (byte 16, x87\n"
    "extended) of a file of 32-byte result records such as sort1.dat or\n"
    "sort2.dat, or the values after the last \" : \" of each line of a query\n"
    "report.  A name ending in \".dat\" is read as records, any other as a\n"
    "report.  --pairs or --graphs says what a record counts; by default a\n"
    "report tells by its lines (\"a, b : d\" or \"g : e\") and a run file by\n"
    "which of distances.dat and energy.dat beside it was written last.\n";

struct options {
  int bins = 60;
  std::string kind;    // "pairs", "graphs" or empty (decide from the file)
  std::string format;  // "binary", "text" or empty (decide from the name)
  std::string file;
};

struct value_range {
  long double low = 0;
  long double high = 0;
  bool any = false;

  void include(long double v) {
    if (!any || v < low) low = v;
    if (!any || v > high) high = v;
    any = true;
  }
  bool holds(long double v) const { return any && v >= low && v <= high; }
};

// Bins of a round width (1, 2, 2.5 or 5 times a power of ten) whose edges
// are multiples of it, so that values on round numbers, as distances often
// are, fall into the bins consistently.
struct histogram {
  // step times ten to the power p, rounded once (0.5 and 0.25 come out exact).
  static long double decimal(long double step, int p) {
    long double power = 1;
    for (int k = 0; k < (p < 0 ? -p : p); ++k) power *= 10;
    return p < 0 ? step / power : step * power;
  }

  long double low = 0;
  long double width = 1;
  std::vector<unsigned long long> counts;

  // About `bins` bins (at most bins + 2) covering bounds.
  void reset(const value_range& bounds, int bins) {
    const long double span = bounds.high - bounds.low;
    width = 1;
    if (span > 0) {
      const long double raw = span / bins;
      const int exponent = static_cast<int>(std::floor(std::log10(raw)));
      bool found = false;
      for (int p = exponent - 1; p <= exponent + 1 && !found; ++p) {
        for (const long double step : {1.0L, 2.0L, 2.5L, 5.0L}) {
          width = decimal(step, p);
          if (width >= raw) {
            found = true;
            break;
          }
        }
      }
      if (!found) width = decimal(1, exponent + 2);
    }
    low = std::floor(bounds.low / width) * width;
    counts.assign(static_cast<std::size_t>(std::floor((bounds.high - low) / width)) + 1, 0);
  }
  void add(long double v) {
    const long double position = std::floor((v - low) / width);
    std::size_t bin = position <= 0 ? 0 : static_cast<std::size_t>(position);
    if (bin >= counts.size()) bin = counts.size() - 1;
    ++counts[bin];
  }
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  std::exit(2);
}

std::string withSeparators(unsigned long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

long double keyOf(const unsigned char* record) {
  long double key = 0;
  std::memcpy(&key, record + spectral::runs::records::key_offset, spectral::layout::extended_bytes);
  return key;
}

class record_file {
 public:
  explicit record_file(const std::string& name) : name_(name), in_(std::fopen(name.c_str(), "rb")) {
    if (in_ == nullptr) fail("cannot open \"" + name + "\": " + std::strerror(errno));
    if (fseeko(in_, 0, SEEK_END) != 0) fail("cannot read \"" + name + "\": " + std::strerror(errno));
    const off_t size = ftello(in_);
    records_ = static_cast<unsigned long long>(size) / spectral::runs::records::result_record_size;
    fragment_ = static_cast<unsigned long long>(size) % spectral::runs::records::result_record_size;
  }
  ~record_file() { std::fclose(in_); }
  record_file(const record_file&) = delete;
  record_file& operator=(const record_file&) = delete;

  unsigned long long records() const { return records_; }
  unsigned long long fragment() const { return fragment_; }

  long double key(unsigned long long index) {
    unsigned char record[spectral::runs::records::result_record_size];
    if (fseeko(in_, static_cast<off_t>(index * spectral::runs::records::result_record_size), SEEK_SET) != 0 ||
        std::fread(record, sizeof record, 1, in_) != 1) {
      fail("cannot read \"" + name_ + "\"");
    }
    return keyOf(record);
  }

  // Streams every whole record; returns the count of keys that are not finite.
  unsigned long long forEach(const std::function<void(long double)>& visit) {
    if (fseeko(in_, 0, SEEK_SET) != 0) fail("cannot read \"" + name_ + "\"");
    constexpr std::size_t block_records = 8192;
    std::vector<unsigned char> block(block_records * spectral::runs::records::result_record_size);
    unsigned long long left = records_;
    unsigned long long not_finite = 0;
    while (left > 0) {
      const std::size_t want = left < block_records ? static_cast<std::size_t>(left) : block_records;
      if (std::fread(block.data(), spectral::runs::records::result_record_size, want, in_) != want) {
        fail("reading \"" + name_ + "\" failed");
      }
      for (std::size_t k = 0; k < want; ++k) {
        const long double v = keyOf(block.data() + k * spectral::runs::records::result_record_size);
        if (std::isfinite(v)) {
          visit(v);
        } else {
          ++not_finite;
        }
      }
      left -= want;
    }
    return not_finite;
  }

 private:
  std::string name_;
  std::FILE* in_;
  unsigned long long records_ = 0;
  unsigned long long fragment_ = 0;
};

// A query report: one value per line, after the line's last " : ".
class report_file {
 public:
  explicit report_file(const std::string& name) : name_(name), in_(std::fopen(name.c_str(), "r")) {
    if (in_ == nullptr) fail("cannot open \"" + name + "\": " + std::strerror(errno));
  }
  ~report_file() { std::fclose(in_); }
  report_file(const report_file&) = delete;
  report_file& operator=(const report_file&) = delete;

  // Set by the first pass: whether the lines are pairs ("a, b : d").
  bool pairs() const { return pairs_; }

  unsigned long long forEach(const std::function<void(long double)>& visit) {
    std::rewind(in_);
    std::string line;
    long long line_number = 0;
    unsigned long long not_finite = 0;
    int c = 0;
    while (c != EOF) {
      line.clear();
      while ((c = std::getc(in_)) != EOF && c != '\n') {
        if (line.size() < 4096) line.push_back(static_cast<char>(c));
      }
      if (c == EOF && line.empty()) break;
      ++line_number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      const std::size_t colon = line.rfind(" : ");
      char* end = nullptr;
      const long double v = colon == std::string::npos ? 0 : std::strtold(line.c_str() + colon + 3, &end);
      if (colon == std::string::npos || end == line.c_str() + colon + 3 ||
          std::string(end).find_first_not_of(" \t") != std::string::npos) {
        fail("\"" + name_ + "\", line " + std::to_string(line_number) +
             ": not a report line (\"a, b : distance\" or \"graph : energy\")");
      }
      pairs_ = line.find(',') < colon;
      if (std::isfinite(v)) {
        visit(v);
      } else {
        ++not_finite;
      }
    }
    if (std::ferror(in_)) fail("reading \"" + name_ + "\" failed");
    return not_finite;
  }

 private:
  std::string name_;
  std::FILE* in_;
  bool pairs_ = true;
};

// For a run file: which tool wrote it, told by which of the files its
// sorting pass read lies beside it and was written last.
std::string kindBeside(const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(file).parent_path();
  std::error_code error;
  const auto distances = fs::last_write_time(folder / "distances.dat", error);
  const bool have_distances = !error;
  const auto energies = fs::last_write_time(folder / "energy.dat", error);
  const bool have_energies = !error;
  if (have_energies && (!have_distances || energies > distances)) return "graphs";
  return "pairs";
}

void print(const options& chosen, const std::string& format, const std::string& kind, unsigned long long count,
           unsigned long long not_finite, const value_range& range, const histogram& h) {
  std::printf("file: %s\n", std::filesystem::path(chosen.file).filename().c_str());
  std::printf("format: %s\n", format.c_str());
  std::printf("kind: %s\n", kind.c_str());
  std::printf("records: %llu\n", count + not_finite);
  std::printf("records_text: %s\n", withSeparators(count + not_finite).c_str());
  std::printf("not_finite: %llu\n", not_finite);
  std::printf("min: %.12Lg\n", range.low);
  std::printf("max: %.12Lg\n", range.high);
  std::printf("bins: %zu\n", h.counts.size());
  for (std::size_t k = 0; k < h.counts.size(); ++k) {
    const long double low = h.low + h.width * static_cast<long double>(k);
    std::printf("%.12Lg %.12Lg %llu\n", low, low + h.width, h.counts[k]);
  }
}

// The sources (record_file, report_file) offer forEach(visit): one pass that
// calls visit for every finite value in file order and returns the number of
// values that are not finite.
//
// Bins every value of source: with known bounds in one pass (a value outside
// them, in a file that is not sorted, starts a second), otherwise a pass for
// the range and one for the counts.
template <typename Source>
unsigned long long binAll(Source& source, value_range bounds, int bins, histogram& h, unsigned long long& count,
                          value_range& seen) {
  seen = value_range{};
  count = 0;
  unsigned long long not_finite = 0;
  if (bounds.any) {
    h.reset(bounds, bins);
    bool outside = false;
    not_finite = source.forEach([&](long double v) {
      ++count;
      seen.include(v);
      if (!bounds.holds(v)) outside = true;
      if (!outside) h.add(v);
    });
    if (!outside) return not_finite;
  } else {
    not_finite = source.forEach([&](long double v) {
      ++count;
      seen.include(v);
    });
  }
  if (!seen.any) seen.include(0);
  h.reset(seen, bins);
  source.forEach([&](long double v) { h.add(v); });
  return not_finite;
}

bool parseArguments(int argc, char** argv, options& chosen) {
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument == "-h" || argument == "--help") {
      std::fputs(usage_text, stdout);
      std::exit(0);
    } else if (argument == "--bins" && k + 1 < argc) {
      char* end = nullptr;
      const long bins = std::strtol(argv[++k], &end, 10);
      if (*end != '\0' || bins < 1 || bins > 100000) {
        std::fprintf(stderr, "%s: --bins takes a number from 1 to 100000\n", program);
        return false;
      }
      chosen.bins = static_cast<int>(bins);
    } else if (argument == "--pairs" || argument == "--graphs") {
      chosen.kind = argument.substr(2);
    } else if (argument == "--binary" || argument == "--text") {
      chosen.format = argument.substr(2);
    } else if (!argument.empty() && argument[0] == '-') {
      std::fprintf(stderr, "%s: unknown option \"%s\"\n%s", program, argument.c_str(), usage_text);
      return false;
    } else if (!chosen.file.empty()) {
      std::fprintf(stderr, "%s: one file at most\n", program);
      return false;
    } else {
      chosen.file = argument;
    }
  }
  if (chosen.file.empty()) {
    std::fputs(usage_text, stderr);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  options chosen;
  if (!parseArguments(argc, argv, chosen)) return 1;
  std::string format = chosen.format;
  if (format.empty()) {
    const std::string& f = chosen.file;
    format = f.size() >= 4 && f.compare(f.size() - 4, 4, ".dat") == 0 ? "binary" : "text";
  }

  histogram h;
  value_range range;
  unsigned long long count = 0;
  unsigned long long not_finite = 0;
  std::string kind = chosen.kind;
  if (format == "binary") {
    record_file run(chosen.file);
    if (run.fragment() != 0) {
      std::fprintf(stderr, "%s: \"%s\" ends in a fragment of %llu bytes, not a whole record; ignored\n", program,
                   chosen.file.c_str(), run.fragment());
    }
    value_range bounds;
    if (run.records() > 0) {
      const long double first = run.key(0);
      const long double last = run.key(run.records() - 1);
      if (std::isfinite(first) && std::isfinite(last) && first <= last) {
        bounds.include(first);
        bounds.include(last);
      }
    }
    not_finite = binAll(run, bounds, chosen.bins, h, count, range);
    if (kind.empty()) kind = kindBeside(chosen.file);
  } else {
    report_file report(chosen.file);
    not_finite = binAll(report, value_range{}, chosen.bins, h, count, range);
    if (kind.empty()) kind = report.pairs() ? "pairs" : "graphs";
  }
  print(chosen, format, kind, count, not_finite, range, h);
  if (std::fflush(stdout) != 0) fail("writing the counts failed");
  return 0;
}
