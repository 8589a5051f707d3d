// The one error type of the toolkit: what failed, in which file (and, for a
// graph, at which line of it), and the system's reason.  Libraries throw it;
// each program turns it into a message and an exit status in one place
// (report_error).
#ifndef SPECTRAL_BASE_ERROR_H
#define SPECTRAL_BASE_ERROR_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace spectral {

// What a program does about an error: the kinds that need their own exit
// status or their own handling.
enum class error_kind {
  file,              // a file operation failed: exit status 2
  no_catalogue,      // the catalogue cannot be opened or read at all: exit status 1
  missing_file,      // a file a query reads is not there: the query is abandoned
  usage,             // a command line that cannot be used: exit status 1
  input,             // input that cannot be read as what it should hold: exit status 2
  failure,           // a run that cannot go on (a checkpoint of another run, no memory, ...): exit status 2
};

class error : public std::runtime_error {
 public:
  // what() is "\"file\": what_failed", followed by ": reason" when there is one.
  error(error_kind kind, std::string file, std::string what_failed, std::string reason = "",
        std::int64_t line = 0);
  // The reason is the text of the system error `code`.
  static error from_system(error_kind kind, const std::string& file, const std::string& what_failed, int code);
  // The same, with the reason of errno.
  static error from_errno(const std::string& file, const std::string& what_failed);
  // An error whose message is `message` as it stands (for messages that
  // name more than a file, such as the working directory).
  static error with_message(error_kind kind, const std::string& file, const std::string& message, int code = 0);

  error_kind kind() const { return kind_; }
  const std::string& file() const { return file_; }
  const std::string& what_failed() const { return what_failed_; }
  const std::string& reason() const { return reason_; }
  std::int64_t line() const { return line_; }  // 0: no line
  int system_code() const { return system_code_; }  // 0: not a system error

  // A command line that cannot be used, or a run that cannot go on: the
  // message as it stands, naming no file.
  static error usage(const std::string& message);
  static error failure(const std::string& message);
  // Input that cannot be read: the message names `file` (and the line and
  // graph where there are some) in the text the caller composed.
  static error in_input(const std::string& file, const std::string& message, std::int64_t line = 0,
                        std::int64_t graph = 0);

  // The graph the error concerns (its number in the input), 0 for none.
  std::int64_t graph() const { return graph_; }

  // A copy that names graph `graph` of the input, starting on input line
  // `line` (0: no line), as fields; the message is unchanged.  For a
  // failure computing something of one graph, whose text the caller has
  // composed.
  error about_graph(std::int64_t graph, std::int64_t line) const;

  // A copy of another kind (a failed open that a query reports as a missing file).
  error as(error_kind kind) const;

 private:
  struct verbatim {};
  error(verbatim, error_kind kind, const std::string& file, const std::string& message);

  error_kind kind_;
  std::string file_;
  std::string what_failed_;
  std::string reason_;
  std::int64_t line_;
  std::int64_t graph_ = 0;
  int system_code_ = 0;
};

// The exit status of a program ended by `e`: 1 when there was no catalogue to
// read or the command line cannot be used, 2 for every other failure.
int exit_status_for(const error& e);

// Writes "tool: message" on standard error (standard output flushed first,
// so that the message follows what the console already shows) and returns
// the exit status for e.
int report_error(const char* tool_name, const error& e);

}  // namespace spectral

#endif
