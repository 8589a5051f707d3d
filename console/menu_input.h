// Reading the user's answers at the menus: formatted extraction from
// standard input that tells a number, text that is not one, and the end of
// the input apart.
#ifndef SPECTRAL_CONSOLE_MENU_INPUT_H
#define SPECTRAL_CONSOLE_MENU_INPUT_H

#include <cstdint>
#include <istream>

namespace spectral::console {

enum class input_status { number, not_a_number, end_of_input };

// On not_a_number the offending text is discarded up to the end of its
// line, so the next read starts afresh.
input_status read_integer(std::istream& in, std::int64_t& value);
input_status read_extended(std::istream& in, long double& value);

// Shows a menu (its two parts, written one after the other) and reads the
// user's choice.  Returns false at the end of the input; a choice that is not
// a number is discarded to the end of its line and reads as 0, which no menu
// offers.
bool ask_menu_choice(const char* first_part, const char* second_part, std::int64_t& choice);

}  // namespace spectral::console

#endif
