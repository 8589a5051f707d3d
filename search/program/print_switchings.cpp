/*
 * Writes classes of cospectral graphs together with the switchings that relate their members, as
 * text or as rows. In the text form the plain counts and class lines are left to classes_, which
 * writes to the same output, and this printer adds its own lines after them. In the row form
 * classes_ is not used: counts are held back in counted_, each class becomes rows, and totals ends
 * with one summary holding both. So counts has to come before totals.
 */
#include "program/print_switchings.h"

namespace spectral::search {

namespace {

const char* verdict_text(class_verdict verdict) {
  switch (verdict) {
    case class_verdict::explained:
      return "explained";
    case class_verdict::partly_explained:
      return "partly explained";
    case class_verdict::not_explained:
      // Leaves the switch for the shared return below, which also gives a value outside the
      // enumerators a text.
      break;
  }
  return "not explained";
}

}  // namespace

void switching_printer::append_name(const named_graph& g) {
  if (by_graph6_) {
    text_.append(g.graph6);
  } else {
    text_ += std::to_string(g.number);
  }
}

// Rows take a single summary, so the counts wait here until totals can put its own items behind
// them.
void switching_printer::counts(const cospectral_counts& counts) {
  if (data_ != nullptr) {
    counted_ = count_fields(counts);
    return;
  }
  classes_.counts(counts);
}

field switching_printer::name_of(const named_graph& g) const {
  return by_graph6_ ? field::text(std::string(g.graph6)) : field::integer_text(std::to_string(g.number));
}

// Walks the pairs i < j in order and moves through why.pairs with one cursor, so those entries
// must be in the same order, with indices into members. An entry out of order would hold the
// cursor, and every later pair would get an empty set. Three members related only by (0, 1) give
// three rows, the last two with empty sets.
void switching_printer::class_rows(const std::vector<named_graph>& members, const class_explanation& why) {
  ++class_number_;
  std::size_t next = 0;
  for (std::uint32_t i = 0; i < members.size(); ++i) {
    for (std::uint32_t j = i + 1; j < members.size(); ++j) {
      std::vector<field> set;
      if (next < why.pairs.size() && why.pairs[next].first == i && why.pairs[next].second == j) {
        // Each step takes the lowest set bit as a vertex and then clears it: 51, binary 110011,
        // gives 0, 1, 4, 5. The test for 0 also keeps __builtin_ctzll from a zero argument, for
        // which it is undefined.
        for (vertex_set c = why.pairs[next].set; c != 0; c &= c - 1) {
          set.push_back(field::integer(static_cast<std::uint64_t>(__builtin_ctzll(c))));
        }
        ++next;
      }
      data_->row(switching_rows, {field::integer(class_number_), field::text(verdict_text(why.verdict)),
                                  name_of(members[i]), name_of(members[j]), field::list(set)});
    }
  }
}

void switching_printer::one_class(const std::vector<named_graph>& members, const class_explanation& why) {
  if (data_ != nullptr) {
    class_rows(members, why);
    return;
  }
  // The class line has to reach the output before text_ does, since the indented lines belong
  // under it.
  classes_.one_class(members);
  text_ = std::string("  class ") + verdict_text(why.verdict) + "\n";
  // Every pair of mates, in order, with the switching that relates it.
  std::size_t next = 0;
  for (std::uint32_t i = 0; i < members.size(); ++i) {
    for (std::uint32_t j = i + 1; j < members.size(); ++j) {
      text_ += "  ";
      append_name(members[i]);
      text_ += ", ";
      append_name(members[j]);
      // The size is tested first because the cursor stands past the end once every switching has
      // been written.
      const bool found = next < why.pairs.size() && why.pairs[next].first == i && why.pairs[next].second == j;
      if (!found) {
        text_ += " : no switching\n";
        continue;
      }
      text_ += " : switching on";
      for (vertex_set c = why.pairs[next].set; c != 0; c &= c - 1) text_ += " " + std::to_string(__builtin_ctzll(c));
      text_ += '\n';
      ++next;
    }
  }
  out_.write(text_);
}

void switching_printer::totals(const switching_totals& totals, switching_rule rule) {
  std::string which = "Godsil-McKay";
  if (rule == switching_rule::laplacian) which += ", as many neighbours outside the set";
  if (rule == switching_rule::equal_degrees) which += ", equal degrees on the set";
  if (data_ != nullptr) {
    // A copy, so the held counts come first in the summary and counted_ itself stays unchanged.
    named_fields items = counted_;
    items.push_back({"switching", field::text(which)});
    items.push_back({"classes explained by switching", field::integer(totals.explained)});
    items.push_back({"classes partly explained", field::integer(totals.partly_explained)});
    items.push_back({"classes not explained", field::integer(totals.not_explained)});
    for (const auto& [size, graphs] : totals.graphs_by_smallest_set) {
      items.push_back({"graphs with a mate by a switching of " + std::to_string(size) + " vertices",
                       field::integer(graphs)});
    }
    items.push_back({"graphs with a mate by one switching", field::integer(totals.switched_graphs)});
    items.push_back({"cospectral graphs no switching explains", field::integer(totals.unexplained_graphs)});
    data_->summary(items);
    return;
  }
  std::string text = "switching: " + which;
  text += "\nclasses explained by switching: " + std::to_string(totals.explained) + "\n";
  text += "classes partly explained: " + std::to_string(totals.partly_explained) + "\n";
  text += "classes not explained: " + std::to_string(totals.not_explained) + "\n";
  for (const auto& [size, graphs] : totals.graphs_by_smallest_set) {
    text += "graphs with a mate by a switching of " + std::to_string(size) + " vertices: " + std::to_string(graphs) + "\n";
  }
  text += "graphs with a mate by one switching: " + std::to_string(totals.switched_graphs) + "\n";
  text += "cospectral graphs no switching explains: " + std::to_string(totals.unexplained_graphs) + "\n";
  out_.write(text);
}

}  // namespace spectral::search
