// The console menu of the distance tools.
#include <cstdio>
#include <iostream>

#include "distance_tool.h"
#include "error.h"
#include "menu_input.h"
#include "queries.h"

namespace spectral::distance {

using console::input_status;
using runs::sorted_run;

namespace {

// The flush makes the text appear before the program waits for input, also when it does not end in
// a newline or stdout is a pipe.
void prompt(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// What became of a query's answers.
enum class answers { given, abandoned, input_ended };

// ask() picks its reader through these two overloads by the type of the variable to fill: k and
// the modes are read as integers, the value and the interval ends in extended precision.
input_status read_answer(std::int64_t& value) { return console::read_integer(std::cin, value); }
input_status read_answer(long double& value) { return console::read_extended(std::cin, value); }

// Writes the prompt and reads one answer; text that is not a number
// abandons the query with a message naming what was asked for.
template <typename T>
answers ask(const distance_tool_variant& variant, const char* text, const char* what, T& value) {
  prompt(text);
  switch (read_answer(value)) {
    case input_status::number: return answers::given;
    case input_status::end_of_input: return answers::input_ended;
    case input_status::not_a_number: break;
  }
  // Flushing stdout first keeps the message after the output that came before it when both streams
  // go to one place.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s is not a number; the query is abandoned\n", variant.tool_name, what);
  return answers::abandoned;
}

// Runs the query of choice 4, 5 or 6 once both of its answers are read.
answers run_bounded_query(const distance_tool_variant& variant, const sorted_run& run, std::int64_t choice) {
  const query_report_names& reports = variant.reports;
  answers status;
  if (choice == 4) {
    long double value = 0.0L;
    std::int64_t mode = 0;
    if ((status = ask(variant, "Enter value:\n", "the value", value)) != answers::given) return status;
    if ((status = ask(variant,
                              "Distances less/larger than selected value? (1 for less, 2 for larger) \n", "the mode",
                              mode)) != answers::given)
      return status;
    // Any mode but 2 counts as less, so an answer of 3 gives the distances less than the value.
    determineLessMore(run, value, mode == 2 ? 2 : 1, reports.less_or_larger);
  } else if (choice == 5) {
    std::int64_t k = 0;
    std::int64_t mode = 0;
    if ((status = ask(variant, "Enter k:\n", "k", k)) != answers::given) return status;
    if ((status = ask(variant, "k least/the largest distances? (1 for least, 2 for the largest)\n",
                              "the mode", mode)) != answers::given)
      return status;
    // Here any mode but 1 counts as largest, so an answer of 3 gives the k largest.
    determineKDistances(run, k, mode == 1 ? 1 : 2, reports.k_distances);
  } else {
    long double left = 0.0L;
    long double right = 0.0L;
    if ((status = ask(variant, "Enter lefthand side of interval \n", "the left end", left)) !=
        answers::given)
      return status;
    if ((status = ask(variant, "Enter righthand side of interval \n", "the right end", right)) !=
        answers::given)
      return status;
    // The ends go on as typed; nothing here puts them in order.
    distancesInInterval(run, left, right, reports.interval);
  }
  return answers::given;
}

}  // namespace

void run_distance_menu(const distance_tool_variant& variant, const sorted_run& run) {
  std::int64_t choice = 0;
  while (console::ask_menu_choice(variant.menu_first_part, variant.menu_second_part, choice)) {
    switch (choice) {
      case 1:
        try {
          printAllDistances(variant.reports.all);
        } catch (const error& e) {
          // A missing file lets the menu go on, since choices 2 to 6 work from the sorted run
          // instead. Any other error goes up to run_distance_tool, which turns it into the exit
          // status.
          if (e.kind() != error_kind::missing_file) throw;
          std::fflush(stdout);
          std::fprintf(stderr, "%s: %s; it is written by the counting pass of this run\n", variant.tool_name,
                       e.what());
        }
        break;
      case 2: printAllDistancesAscending(run, variant.reports.ascending); break;
      case 3: printAllDistancesDescending(run, variant.reports.descending); break;
      case 4:
      case 5:
      case 6:
        // An abandoned query brings the menu back; the end of input leaves it, as there is nothing
        // more to read.
        if (run_bounded_query(variant, run, choice) == answers::input_ended) return;
        break;
      case 7: return;
      default: break;
    }
  }
}

}  // namespace spectral::distance
