/*
 * Stores names by index, packing the graph6 forms end to end in one character array with the end
 * offset of each. Both add overloads keep numbers_ and form_ends_ in step.
 */
#include "input/graph_names.h"

#include "error.h"

namespace spectral::search {

void graph_names::add(const input_graph& g) {
  numbers_.push_back(g.number);
  if (graph6_forms_) {
    const std::string form = graph6_name(g.g);
    forms_.insert(forms_.end(), form.begin(), form.end());
    form_ends_.push_back(forms_.size());
  }
}

void graph_names::add(std::int64_t number, std::string_view form) {
  numbers_.push_back(number);
  if (graph6_forms_) {
    forms_.insert(forms_.end(), form.begin(), form.end());
    form_ends_.push_back(forms_.size());
  }
}

std::string_view graph_names::form(std::size_t index) const {
  if (!graph6_forms_) return {};
  // Forms of 2 and 3 characters have ends 2 and 5, so index 1 spans 2 to 5. A later add may
  // invalidate the view.
  const std::uint64_t first = index == 0 ? 0 : form_ends_[index - 1];
  return std::string_view(forms_.data() + first, form_ends_[index] - first);
}

void graph_names::append(std::size_t index, std::string& text) const {
  if (graph6_forms_) {
    text.append(form(index));
  } else {
    text += std::to_string(numbers_[index]);
  }
}

}  // namespace spectral::search
