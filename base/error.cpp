/*
 * Builds the toolkit's exceptions and turns a caught one into a message and an exit status. One
 * constructor composes what() from its parts, the other takes it verbatim; the static makers pick
 * one and then set the fields that no constructor takes. Later changes are made on copies and
 * touch fields only, so what() stays as first built.
 */
#include "error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace spectral {

namespace {

std::string message_of(const std::string& file, const std::string& what_failed, const std::string& reason) {
  std::string text = "\"" + file + "\": " + what_failed;
  if (!reason.empty()) text += ": " + reason;
  return text;
}

}  // namespace

// The base class is initialised before the members, so message_of reads the strings before they
// are moved from.
error::error(error_kind kind, std::string file, std::string what_failed, std::string reason, std::int64_t line)
    : std::runtime_error(message_of(file, what_failed, reason)),
      kind_(kind),
      file_(std::move(file)),
      what_failed_(std::move(what_failed)),
      reason_(std::move(reason)),
      line_(line) {}

// The whole message also becomes what_failed_, and reason_ stays empty.
error::error(verbatim, error_kind kind, const std::string& file, const std::string& message)
    : std::runtime_error(message), kind_(kind), file_(file), what_failed_(message), line_(0) {}

error error::with_message(error_kind kind, const std::string& file, const std::string& message, int code) {
  error e(verbatim{}, kind, file, message);
  e.system_code_ = code;
  return e;
}

error error::usage(const std::string& message) { return with_message(error_kind::usage, "", message); }

error error::failure(const std::string& message) { return with_message(error_kind::failure, "", message); }

error error::in_input(const std::string& file, const std::string& message, std::int64_t line, std::int64_t graph) {
  error e(verbatim{}, error_kind::input, file, message);
  e.line_ = line;
  e.graph_ = graph;
  return e;
}

error error::from_system(error_kind kind, const std::string& file, const std::string& what_failed, int code) {
  error e(kind, file, what_failed, std::strerror(code));
  e.system_code_ = code;
  return e;
}

// Call this straight after the failed operation, since another library call in between may
// overwrite errno.
error error::from_errno(const std::string& file, const std::string& what_failed) {
  return from_system(error_kind::file, file, what_failed, errno);
}

error error::about_graph(std::int64_t graph, std::int64_t line) const {
  error copy = *this;
  copy.graph_ = graph;
  copy.line_ = line;
  return copy;
}

error error::as(error_kind kind) const {
  error copy = *this;
  copy.kind_ = kind;
  return copy;
}

int exit_status_for(const error& e) {
  return e.kind() == error_kind::no_catalogue || e.kind() == error_kind::usage ? 1 : 2;
}

int report_error(const char* tool_name, const error& e) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", tool_name, e.what());
  return exit_status_for(e);
}

}  // namespace spectral
