#include "commands/neighbours.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>
#include <utility>

#include "points/row_share.h"
#include "points/work_ranges.h"
#include "progress.h"

namespace spectral::search {

namespace {

// The nearest other graphs above the floor, among those within radius.
nearest_mates nearest_within(const search_points& table, std::size_t g, long double floor,
                             const std::vector<std::pair<std::uint32_t, double>>& found) {
  nearest_mates answer;
  for (const auto& [h, d_rough] : found) {
    if (h == g) continue;
    const long double d = table.distance(g, h);
    if (!(d > floor)) continue;
    if (d < answer.distance) {
      answer.distance = d;
      answer.mates.clear();
    }
    if (d == answer.distance) answer.mates.push_back(h);
  }
  return answer;
}

// The nearest other graphs of g, with no floor: every graph within the
// double distance to g's nearest other graph plus twice the slack holds
// them (none for a graph alone), and every exact distance is above
// -infinity.
nearest_mates nearest_of(const search_points& table, const kd_index& index, std::size_t g,
                         std::vector<std::pair<std::uint32_t, double>>& found) {
  index.nearest_within(g, 2 * table.slack(), found);
  std::sort(found.begin(), found.end());
  return nearest_within(table, g, -std::numeric_limits<long double>::infinity(), found);
}

// Let rough be the least double distance s_h > beyond = max(floor, 0) +
// slack of a graph h (nearest_beyond).  Then h's exact distance is above the floor
// (d_h >= s_h - slack), so the least exact distance d* above the floor is
// at most rough + slack, and every graph at d* or nearer lies at s <= d* +
// slack <= rough + 2 slack: the graphs within that radius hold the
// answer, and the exact distance decides among them.  With no such h
// every other graph lies at s <= beyond, within beyond + 2 slack.  One
// nearest query and one radius query, where doubling a radius up from
// the floor took a radius query for every doubling.
nearest_mates nearest_above(const search_points& table, const kd_index& index, std::size_t g, long double floor,
                            std::vector<std::pair<std::uint32_t, double>>& found) {
  const double beyond = std::max(static_cast<double>(floor), 0.0) + table.slack();
  const double rough = index.nearest_beyond(g, beyond);
  index.within(g, (std::isfinite(rough) ? rough : beyond) + 2 * table.slack(), found);
  std::sort(found.begin(), found.end());
  return nearest_within(table, g, floor, found);
}

}  // namespace

std::vector<nearest_mates> nearest_mates_of(const search_points& table, const kd_index& index,
                                            const std::vector<std::uint32_t>& graphs, int threads,
                                            const char* label, long double floor) {
  const bool floored = floor > -std::numeric_limits<long double>::infinity();
  std::vector<nearest_mates> answers(graphs.size());
  std::unique_ptr<spectral::console::progress_meter> shown;
  if (label != nullptr) {
    shown = std::make_unique<spectral::console::progress_meter>(index.progress(), label, graphs.size());
  }
  for_each_range(threads, graphs.size(), 256, [&](std::size_t first, std::size_t last, int) {
    std::vector<std::pair<std::uint32_t, double>> found;
    for (std::size_t k = first; k < last; ++k) {
      answers[k] = floored ? nearest_above(table, index, graphs[k], floor, found)
                           : nearest_of(table, index, graphs[k], found);
    }
  }, shown.get());
  if (shown) shown->finish();
  return answers;
}

void nearest_extremes::extreme::consider(long double d, const graph_label& g, bool larger, const graph_order& order) {
  const bool further = larger ? d > distance : d < distance;
  if (!found || further || (d == distance && order(g, graph))) *this = {true, d, g};
}

std::vector<nearest_mates> neighbours_of(const search_points& table, const kd_index& index, int threads,
                                         const cluster& ranks, long double floor) {
  const row_share rows(table.size(), task_share{ranks.rank(), ranks.size()});
  const std::vector<std::uint32_t> order = index.search_order();
  std::vector<std::uint32_t> mine(rows.count());
  for (std::size_t k = 0; k < mine.size(); ++k) mine[k] = order[rows.row(k)];
  std::vector<nearest_mates> found = nearest_mates_of(table, index, mine, threads, "neighbours", floor);
  std::vector<nearest_mates> answers(ranks.is_root() ? table.size() : 0);
  if (ranks.size() == 1) {
    for (std::size_t k = 0; k < mine.size(); ++k) answers[mine[k]] = std::move(found[k]);
    return answers;
  }
  spectral::layout::bytes bytes;
  for (std::size_t k = 0; k < mine.size(); ++k) append_answer(bytes, mine[k], found[k]);
  std::vector<nearest_mates>().swap(found);
  for (const byte_buffer& theirs : ranks.gather(bytes)) {
    std::uint32_t g = 0;
    for (std::size_t at = 0; at < theirs.size();) {
      nearest_mates answer;
      at = read_answer(theirs, at, g, answer);
      answers[g] = std::move(answer);
    }
  }
  return answers;
}

void write_neighbours(const std::vector<nearest_mates>& answers, const graph_names& names, neighbour_sink& sink) {
  const graph_order order{false};
  nearest_extremes extremes;
  for (std::size_t g = 0; g < answers.size(); ++g) {
    if (!answers[g].mates.empty()) extremes.consider(answers[g].distance, label_of(names, g), order);
  }
  sink.summary(answers.size(), extremes);
  std::vector<graph_label> mates;
  for (std::size_t g = 0; g < answers.size(); ++g) {
    if (answers[g].mates.empty()) continue;
    mates.clear();
    for (const std::uint32_t h : answers[g].mates) mates.push_back(label_of(names, h));
    sink.graph(label_of(names, g), mates, answers[g].distance);
  }
}

void append_answer(spectral::layout::bytes& out, std::uint32_t graph, const nearest_mates& answer) {
  const std::size_t at = out.size();
  out.resize(at + answer_bytes::first_mate_offset + answer_bytes::mate_size * answer.mates.size());
  unsigned char* p = out.data() + at;
  spectral::layout::put_int32(p + answer_bytes::graph_offset, static_cast<std::int32_t>(graph));
  spectral::layout::put_int32(p + answer_bytes::mates_offset, static_cast<std::int32_t>(answer.mates.size()));
  spectral::layout::put_extended(p + answer_bytes::distance_offset, answer.distance);
  for (std::size_t h = 0; h < answer.mates.size(); ++h) {
    spectral::layout::put_int32(p + answer_bytes::first_mate_offset + answer_bytes::mate_size * h,
                                static_cast<std::int32_t>(answer.mates[h]));
  }
}

std::size_t read_answer(const spectral::layout::bytes& in, std::size_t at, std::uint32_t& graph, nearest_mates& answer) {
  const unsigned char* p = in.data() + at;
  graph = static_cast<std::uint32_t>(spectral::layout::get_int32(p + answer_bytes::graph_offset));
  const std::size_t count = static_cast<std::uint32_t>(spectral::layout::get_int32(p + answer_bytes::mates_offset));
  answer.distance = spectral::layout::get_extended(p + answer_bytes::distance_offset);
  answer.mates.resize(count);
  for (std::size_t h = 0; h < count; ++h) {
    answer.mates[h] = static_cast<std::uint32_t>(
        spectral::layout::get_int32(p + answer_bytes::first_mate_offset + answer_bytes::mate_size * h));
  }
  return at + answer_bytes::first_mate_offset + answer_bytes::mate_size * count;
}

}  // namespace spectral::search
