#include "split/neighbours.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string>

#include "byte_layout.h"
#include "arithmetic/exact_spectrum.h"
#include "points/kd_index.h"
#include "parts/part_records.h"
#include "parts/part_meetings.h"
#include "points/spectra_table.h"
#include "points/work_ranges.h"

namespace spectral::search {

namespace {

// A graph as the output names and orders it: its name as written (its
// graph6 form or its number) and its place in the input file.
struct named_graph {
  std::uint64_t position = 0;
  std::string name;
};

// The canonical order of split_order.h on named graphs: graphs from
// nauty-geng by their graph6 form, others by their place.
struct graph_order {
  bool by_name;
  bool operator()(const named_graph& a, const named_graph& b) const {
    return by_name ? a.name < b.name : a.position < b.position;
  }
  bool same(const named_graph& a, const named_graph& b) const { return !(*this)(a, b) && !(*this)(b, a); }
};

// One part's graphs, named, with their ticks.
struct part_graphs {
  std::vector<named_graph> graphs;
  std::vector<std::int64_t> ticks;  // max_order per graph
  std::vector<int> orders;
};

part_graphs read_part(const byte_buffer& part, bool graph6_names) {
  part_graphs read;
  records::reader records(part, "the spectra");
  for (records::record g; records.next(g);) {
    named_graph named;
    named.position = g.position;
    named.name = graph6_names ? std::string(g.name) : std::to_string(g.number);
    read.graphs.push_back(std::move(named));
    const int order = records::spectrum_order(g);
    read.orders.push_back(order);
    for (int p = 0; p < max_order; ++p) read.ticks.push_back(p < order ? records::spectrum_tick(g, p) : 0);
  }
  return read;
}

// A graph's answer so far: the least exact distance met and every graph
// met at it, in canonical order.
struct answer {
  long double best = std::numeric_limits<long double>::infinity();
  std::vector<named_graph> mates;
};

// Folds the least distance d met in one meeting, and the graphs met at it,
// into a.
void fold(answer& a, long double d, std::vector<named_graph>& met, const graph_order& order) {
  if (met.empty() || d > a.best) return;
  if (d < a.best) {
    a.best = d;
    a.mates.clear();
  }
  a.mates.insert(a.mates.end(), met.begin(), met.end());
  std::sort(a.mates.begin(), a.mates.end(), order);
  a.mates.erase(std::unique(a.mates.begin(), a.mates.end(),
                            [&](const named_graph& x, const named_graph& y) { return order.same(x, y); }),
                a.mates.end());
}

// The graphs of `own` met with those of `other` (or with themselves alone,
// other null): for every graph of own, the least exact distance to another
// graph of the two and every graph at it, folded into its answer.  With
// both_ways, other's graphs are answered too (other_answers).
void meet(const part_graphs& own, std::vector<answer>& own_answers, const part_graphs* other,
          std::vector<answer>* other_answers, int dimension, int threads, const graph_order& order) {
  spectra_table table(dimension);
  const auto add = [&](const part_graphs& part) {
    for (std::size_t g = 0; g < part.graphs.size(); ++g) {
      table.append(part.ticks.data() + g * max_order, part.orders[g], static_cast<std::int64_t>(g));
    }
  };
  add(own);
  if (other != nullptr) add(*other);
  const std::size_t own_count = own.graphs.size();
  const std::size_t answered = other_answers != nullptr ? table.size() : own_count;
  const kd_index index(table);
  const auto graph_at = [&](std::size_t h) -> const named_graph& {
    return h < own_count ? own.graphs[h] : other->graphs[h - own_count];
  };
  for_each_range(threads, answered, 256, [&](std::size_t first, std::size_t last, int) {
    std::vector<std::pair<std::uint32_t, double>> found;
    std::vector<named_graph> met;
    for (std::size_t g = first; g < last; ++g) {
      const double rough = index.nearest_other(g);
      if (!std::isfinite(rough)) continue;
      // Every graph at the least exact distance lies within rough + 2 slack
      // in double (that distance is at most rough + slack).
      index.within(g, rough + 2 * table.slack(), found);
      long double best = std::numeric_limits<long double>::infinity();
      met.clear();
      for (const auto& [h, d_rough] : found) {
        if (h == g) continue;
        const long double d = table.distance(g, h);
        if (d < best) {
          best = d;
          met.clear();
        }
        if (d == best) met.push_back(graph_at(h));
      }
      answer& a = g < own_count ? own_answers[g] : (*other_answers)[g - own_count];
      fold(a, best, met, order);
    }
  });
}

void append_distance(long double d, std::string& text) {
  char buffer[64];
  text.append(buffer, format_distance(d, buffer));
}

// A line of the output with the graph it is about, for rank 0's merge.
struct answer_line {
  named_graph graph;
  std::string text;
};

void put_line(const answer_line& line, byte_buffer& out) {
  const std::size_t at = out.size();
  out.resize(at + 8 + 8 + 8 + line.graph.name.size() + line.text.size());
  unsigned char* p = out.data() + at;
  records::put_u64(p, line.graph.position);
  records::put_u64(p + 8, line.graph.name.size());
  records::put_u64(p + 16, line.text.size());
  std::copy(line.graph.name.begin(), line.graph.name.end(), p + 24);
  std::copy(line.text.begin(), line.text.end(), p + 24 + line.graph.name.size());
}

std::size_t get_line(const byte_buffer& in, std::size_t at, answer_line& line) {
  const unsigned char* p = in.data() + at;
  line.graph.position = records::get_u64(p);
  const std::size_t name_size = records::get_u64(p + 8);
  const std::size_t text_size = records::get_u64(p + 16);
  line.graph.name.assign(reinterpret_cast<const char*>(p + 24), name_size);
  line.text.assign(reinterpret_cast<const char*>(p + 24 + name_size), text_size);
  return at + 24 + name_size + text_size;
}

// The graph with the largest (or least) answer, the first in canonical
// order among equals, over every rank, on rank 0: as (best, graph).
struct extreme {
  bool found = false;
  long double best = 0;
  named_graph graph;
};

void consider(extreme& e, long double best, const named_graph& g, bool largest, const graph_order& order) {
  const bool better = !e.found || (largest ? best > e.best : best < e.best) || (best == e.best && order(g, e.graph));
  if (better) e = {true, best, g};
}

extreme over_ranks(const extreme& mine, bool largest, const graph_order& order, const cluster& ranks) {
  byte_buffer bytes;
  if (mine.found) {
    bytes.resize(spectral::layout::slot_size);
    spectral::layout::put_extended(bytes.data(), mine.best);
    put_line({mine.graph, ""}, bytes);
  }
  extreme all;
  for (const byte_buffer& theirs : ranks.gather(bytes)) {
    if (theirs.empty()) continue;
    answer_line line;
    get_line(theirs, spectral::layout::slot_size, line);
    consider(all, spectral::layout::get_extended(theirs.data()), line.graph, largest, order);
  }
  return all;
}

// Rank 0 writes every rank's lines (each rank's sorted) in canonical order,
// asking each rank for its next lines only when it holds none of it: it
// holds at most `chunk` lines of each rank at a time.
void merge_lines(const std::vector<answer_line>& mine, std::size_t chunk, const graph_order& order,
                 const cluster& ranks, result_output& out) {
  const std::size_t p_count = static_cast<std::size_t>(ranks.size());
  std::vector<std::deque<answer_line>> held(ranks.is_root() ? p_count : 0);
  std::vector<bool> ended(p_count, false);
  std::size_t sent = 0;
  for (;;) {
    // Rank 0 names the ranks to send, one byte each; none: the end.
    byte_buffer wanted;
    if (ranks.is_root()) {
      for (std::size_t r = 0; r < p_count; ++r) wanted.push_back(!ended[r] && held[r].empty() ? 1 : 0);
    }
    if (p_count > 1) wanted = ranks.all_gather(wanted)[0];
    if (std::find(wanted.begin(), wanted.end(), 1) == wanted.end()) break;
    byte_buffer lines;
    if (wanted[static_cast<std::size_t>(ranks.rank())] != 0) {
      const std::size_t end = std::min(mine.size(), sent + chunk);
      lines.push_back(end == mine.size() ? 1 : 0);
      for (; sent < end; ++sent) put_line(mine[sent], lines);
    }
    const std::vector<byte_buffer> all = ranks.gather(lines);
    if (!ranks.is_root()) continue;
    for (std::size_t r = 0; r < p_count; ++r) {
      if (all[r].empty()) continue;
      ended[r] = all[r][0] != 0;
      for (std::size_t at = 1; at < all[r].size();) {
        answer_line line;
        at = get_line(all[r], at, line);
        held[r].push_back(std::move(line));
      }
    }
    // A rank's next line is not before its last one held, so the least held
    // line may be written while every rank not ended holds one.
    for (;;) {
      std::size_t least = p_count;
      bool waiting = false;
      for (std::size_t r = 0; r < p_count; ++r) {
        if (held[r].empty()) {
          waiting = waiting || !ended[r];
          continue;
        }
        if (least == p_count || order(held[r].front().graph, held[least].front().graph)) least = r;
      }
      if (waiting || least == p_count) break;
      out.write(held[least].front().text);
      held[least].pop_front();
    }
  }
}

}  // namespace

void split_neighbours(const run_request& chosen, const std::vector<int>& mine,
                      const std::function<byte_buffer(int)>& load, const cluster& ranks, result_output& out) {
  const int p_count = ranks.size();
  const graph_order order{chosen.geng_order > 0};
  const bool graph6_names = chosen.names == naming::graph6;
  const auto read = [&](int k) { return read_part(load(k), graph6_names); };

  // The answers of this rank's graphs, part by part; the number of graphs
  // and the largest order over every rank.
  std::vector<std::vector<answer>> answers;
  std::uint64_t graphs = 0;
  int dimension = 1;
  for (const int k : mine) {
    const part_graphs part = read(k);
    answers.emplace_back(part.graphs.size());
    graphs += part.graphs.size();
    for (const int o : part.orders) dimension = std::max(dimension, o);
  }
  const std::uint64_t all_graphs = sum_over_ranks(ranks, {graphs})[0];
  {
    std::vector<std::uint64_t> widths(static_cast<std::size_t>(max_order) + 1, 0);
    widths[static_cast<std::size_t>(dimension)] = 1;
    widths = sum_over_ranks(ranks, widths);
    for (int d = 0; d <= max_order; ++d) {
      if (widths[static_cast<std::size_t>(d)] != 0) dimension = std::max(dimension, d);
    }
  }

  meet_parts(mine, load, true, ranks, "neighbours",
             [&](std::size_t a, const byte_buffer& own, const byte_buffer* other, std::size_t b) {
               const part_graphs rows = read_part(own, graph6_names);
               if (other == nullptr) {
                 meet(rows, answers[a], nullptr, nullptr, dimension, chosen.threads, order);
                 return;
               }
               const part_graphs them = read_part(*other, graph6_names);
               meet(rows, answers[a], &them, b == no_part ? nullptr : &answers[b], dimension, chosen.threads, order);
             });

  // This rank's lines in canonical order, and its extremes.
  std::vector<answer_line> lines;
  extreme largest;
  extreme smallest;
  for (std::size_t a = 0; a < mine.size(); ++a) {
    const part_graphs own = read(mine[a]);
    for (std::size_t g = 0; g < own.graphs.size(); ++g) {
      const answer& found = answers[a][g];
      if (found.mates.empty()) continue;
      consider(largest, found.best, own.graphs[g], true, order);
      consider(smallest, found.best, own.graphs[g], false, order);
      answer_line line{own.graphs[g], own.graphs[g].name + " :"};
      for (const named_graph& h : found.mates) line.text += ' ' + h.name;
      line.text += " : ";
      append_distance(found.best, line.text);
      line.text += '\n';
      lines.push_back(std::move(line));
    }
    std::vector<answer>().swap(answers[a]);
  }
  std::sort(lines.begin(), lines.end(),
            [&](const answer_line& x, const answer_line& y) { return order(x.graph, y.graph); });
  const extreme most = over_ranks(largest, true, order, ranks);
  const extreme least = over_ranks(smallest, false, order, ranks);
  if (ranks.is_root()) {
    std::string text = "graphs: " + std::to_string(all_graphs) + "\n";
    if (most.found) {
      text += "largest distance to a nearest graph: ";
      append_distance(most.best, text);
      text += " (graph " + most.graph.name + ")\nsmallest distance to a nearest graph: ";
      append_distance(least.best, text);
      text += " (graph " + least.graph.name + ")\n";
    }
    out.write(text);
  }
  // Rank 0 holds a quarter of --memory of lines at most (some 256 bytes a
  // line with its graph), and at least one line of every rank.
  const std::uint64_t chunk = chosen.memory_bytes / 4 / static_cast<std::uint64_t>(p_count) / 256;
  merge_lines(lines, static_cast<std::size_t>(std::clamp<std::uint64_t>(chunk, 1, 65536)), order, ranks, out);
}

}  // namespace spectral::search
