#include "split/neighbours.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string>

#include "commands/below.h"
#include "error.h"
#include "parts/part_meetings.h"
#include "parts/part_records.h"
#include "points/kd_index.h"
#include "points/spectra_table.h"

namespace spectral::search {

namespace {

// One part's graphs, labelled, with their ticks.
struct part_graphs {
  std::vector<kept_label> labels;
  std::vector<std::int64_t> ticks;  // max_order per graph
  std::vector<int> orders;
};

part_graphs read_part(const byte_buffer& part) {
  part_graphs read;
  records::reader records(part, "the spectra");
  for (records::record g; records.next(g);) {
    read.labels.emplace_back(label_of(g));
    const int order = records::spectrum_order(g);
    read.orders.push_back(order);
    for (int p = 0; p < max_order; ++p) read.ticks.push_back(p < order ? records::spectrum_tick(g, p) : 0);
  }
  return read;
}

// A graph's answer so far: the least exact distance met and every graph
// met at it, in the order of graphs.
struct held_answer {
  long double distance = std::numeric_limits<long double>::infinity();
  std::vector<kept_label> mates;
};

// Folds the least distance met in one meeting, and the graphs met at it
// (named by met_label), into a.
template <typename label_at>
void fold(held_answer& a, const nearest_mates& met, const label_at& met_label, const graph_order& order) {
  if (met.mates.empty() || met.distance > a.distance) return;
  if (met.distance < a.distance) {
    a.distance = met.distance;
    a.mates.clear();
  }
  for (const std::uint32_t h : met.mates) a.mates.push_back(met_label(h));
  const auto before = [&](const kept_label& x, const kept_label& y) { return order(x.view(), y.view()); };
  std::sort(a.mates.begin(), a.mates.end(), before);
  a.mates.erase(std::unique(a.mates.begin(), a.mates.end(),
                            [&](const kept_label& x, const kept_label& y) { return !before(x, y) && !before(y, x); }),
                a.mates.end());
}

// The graphs of `own` met with those of `other` (or with themselves alone,
// other null): for every graph of own, its nearest graphs among the two
// (above the floor, with --min), folded into its answer.  With
// other_answers, other's graphs are answered too.
void meet(const part_graphs& own, std::vector<held_answer>& own_answers, const part_graphs* other,
          std::vector<held_answer>* other_answers, int dimension, int threads, long double floor,
          const graph_order& order) {
  spectra_table table(dimension);
  const auto add = [&](const part_graphs& part) {
    for (std::size_t g = 0; g < part.labels.size(); ++g) {
      table.append(part.ticks.data() + g * max_order, part.orders[g], static_cast<std::int64_t>(g));
    }
  };
  add(own);
  if (other != nullptr) add(*other);
  const std::size_t own_count = own.labels.size();
  const std::size_t answered = other_answers != nullptr ? table.size() : own_count;
  const kd_index index(table);
  std::vector<std::uint32_t> graphs(answered);
  for (std::size_t g = 0; g < answered; ++g) graphs[g] = static_cast<std::uint32_t>(g);
  const std::vector<nearest_mates> found = nearest_mates_of(table, index, graphs, threads, nullptr, floor);
  const auto label_at = [&](std::uint32_t h) -> const kept_label& {
    return h < own_count ? own.labels[h] : other->labels[h - own_count];
  };
  for (std::size_t g = 0; g < answered; ++g) {
    held_answer& a = g < own_count ? own_answers[g] : (*other_answers)[g - own_count];
    fold(a, found[g], label_at, order);
  }
}

// The largest order over every rank's graphs, from this rank's.
// Collective.
int common_dimension(int dimension, const cluster& ranks) {
  std::vector<std::uint64_t> widths(static_cast<std::size_t>(max_order) + 1, 0);
  widths[static_cast<std::size_t>(dimension)] = 1;
  widths = sum_over_ranks(ranks, widths);
  for (int d = 0; d <= max_order; ++d) {
    if (widths[static_cast<std::size_t>(d)] != 0) dimension = std::max(dimension, d);
  }
  return dimension;
}

// This rank's answered graphs as lines in the order of graphs, each part
// read once more for the labels of its graphs.
std::vector<answer_line> lines_of(const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                                  std::vector<std::vector<held_answer>>& answers, const graph_order& order) {
  std::vector<answer_line> lines;
  for (std::size_t a = 0; a < mine.size(); ++a) {
    const part_graphs own = read_part(load(mine[a]));
    for (std::size_t g = 0; g < own.labels.size(); ++g) {
      held_answer& found = answers[a][g];
      if (found.mates.empty()) continue;
      lines.push_back({own.labels[g], found.distance, std::move(found.mates)});
    }
    std::vector<held_answer>().swap(answers[a]);
  }
  std::sort(lines.begin(), lines.end(),
            [&](const answer_line& x, const answer_line& y) { return order(x.graph.view(), y.graph.view()); });
  return lines;
}

// The extremes over every rank's lines, on rank 0, handed to the sink
// with the number of graphs.  Collective.
void write_summary(const std::vector<answer_line>& lines, std::uint64_t graphs, const graph_order& order,
                   const cluster& ranks, neighbour_sink& sink) {
  nearest_extremes mine;
  for (const answer_line& line : lines) mine.consider(line.distance, line.graph.view(), order);
  const std::vector<byte_buffer> largest = ranks.gather(extreme_bytes(mine.largest));
  const std::vector<byte_buffer> smallest = ranks.gather(extreme_bytes(mine.smallest));
  if (!ranks.is_root()) return;
  nearest_extremes all;
  const auto consider = [&](const byte_buffer& theirs, nearest_extremes::extreme& into, bool larger) {
    const nearest_extremes::extreme e = read_extreme(theirs);
    if (e.found) into.consider(e.distance, e.graph, larger, order);
  };
  for (std::size_t r = 0; r < largest.size(); ++r) {
    consider(largest[r], all.largest, true);
    consider(smallest[r], all.smallest, false);
  }
  sink.summary(graphs, all);
}

// Rank 0 hands every rank's lines (each rank's sorted) to the sink in the
// order of graphs, asking each rank for its next lines only when it holds
// none of it: it holds at most `chunk` lines of each rank at a time.
void merge_lines(const std::vector<answer_line>& mine, std::size_t chunk, const graph_order& order,
                 const cluster& ranks, neighbour_sink& sink) {
  const std::size_t p_count = static_cast<std::size_t>(ranks.size());
  std::vector<std::deque<answer_line>> held(ranks.is_root() ? p_count : 0);
  std::vector<bool> ended(p_count, false);
  std::size_t sent = 0;
  std::vector<graph_label> mates;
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
      for (; sent < end; ++sent) append_answer_line(lines, mine[sent]);
    }
    const std::vector<byte_buffer> all = ranks.gather(lines);
    if (!ranks.is_root()) continue;
    for (std::size_t r = 0; r < p_count; ++r) {
      if (all[r].empty()) continue;
      ended[r] = all[r][0] != 0;
      for (std::size_t at = 1; at < all[r].size();) {
        answer_line line;
        at = read_answer_line(all[r], at, line);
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
        if (least == p_count || order(held[r].front().graph.view(), held[least].front().graph.view())) least = r;
      }
      if (waiting || least == p_count) break;
      const answer_line& line = held[least].front();
      mates.clear();
      for (const kept_label& h : line.mates) mates.push_back(h.view());
      sink.graph(line.graph.view(), mates, line.distance);
      held[least].pop_front();
    }
  }
}

}  // namespace

spectral::layout::bytes extreme_bytes(const nearest_extremes::extreme& e) {
  spectral::layout::bytes bytes;
  if (!e.found) return bytes;
  spectral::layout::append_extended(bytes, e.distance);
  append_label(bytes, e.graph);
  return bytes;
}

nearest_extremes::extreme read_extreme(const spectral::layout::bytes& in) {
  nearest_extremes::extreme e;
  if (in.empty()) return e;
  if (in.size() < spectral::layout::slot_size) throw spectral::error::failure("an answer cut short between ranks");
  e.found = true;
  e.distance = spectral::layout::get_extended(in.data());
  read_label(in, spectral::layout::slot_size, e.graph);
  return e;
}

void append_answer_line(spectral::layout::bytes& out, const answer_line& line) {
  spectral::layout::append_extended(out, line.distance);
  spectral::layout::append_int32(out, static_cast<std::int32_t>(line.mates.size()));
  append_label(out, line.graph.view());
  for (const kept_label& h : line.mates) append_label(out, h.view());
}

std::size_t read_answer_line(const spectral::layout::bytes& in, std::size_t at, answer_line& line) {
  using namespace answer_line_bytes;
  if (in.size() < at + graph_offset) throw spectral::error::failure("an answer cut short between ranks");
  line.distance = spectral::layout::get_extended(in.data() + at + distance_offset);
  const std::size_t count = static_cast<std::uint32_t>(spectral::layout::get_int32(in.data() + at + mates_offset));
  graph_label g;
  at = read_label(in, at + graph_offset, g);
  line.graph = kept_label(g);
  line.mates.clear();
  for (std::size_t h = 0; h < count; ++h) {
    at = read_label(in, at, g);
    line.mates.emplace_back(g);
  }
  return at;
}

void split_neighbours(const run_request& chosen, const std::vector<int>& mine,
                      const std::function<byte_buffer(int)>& load, const cluster& ranks, neighbour_sink& sink) {
  const graph_order order{chosen.geng_order > 0};
  const long double floor = floor_of(chosen);
  // The answers of this rank's graphs, part by part; the number of graphs
  // and the largest order over every rank.
  std::vector<std::vector<held_answer>> answers;
  std::uint64_t graphs = 0;
  int dimension = 1;
  for (const int k : mine) {
    const part_graphs part = read_part(load(k));
    answers.emplace_back(part.labels.size());
    graphs += part.labels.size();
    for (const int o : part.orders) dimension = std::max(dimension, o);
  }
  const std::uint64_t all_graphs = sum_over_ranks(ranks, {graphs})[0];
  dimension = common_dimension(dimension, ranks);

  meet_parts(mine, load, true, ranks, "neighbours",
             [&](std::size_t a, const byte_buffer& own, const byte_buffer* other, std::size_t b) {
               const part_graphs rows = read_part(own);
               if (other == nullptr) {
                 meet(rows, answers[a], nullptr, nullptr, dimension, chosen.threads, floor, order);
                 return;
               }
               const part_graphs them = read_part(*other);
               meet(rows, answers[a], &them, b == no_part ? nullptr : &answers[b], dimension, chosen.threads, floor,
                    order);
             });

  const std::vector<answer_line> lines = lines_of(mine, load, answers, order);
  write_summary(lines, all_graphs, order, ranks, sink);
  // Rank 0 holds a quarter of --memory of lines at most (some 256 bytes a
  // line with its graph), and at least one line of every rank.
  const std::uint64_t chunk = chosen.memory_bytes / 4 / static_cast<std::uint64_t>(ranks.size()) / 256;
  merge_lines(lines, static_cast<std::size_t>(std::clamp<std::uint64_t>(chunk, 1, 65536)), order, ranks, sink);
}

}  // namespace spectral::search
