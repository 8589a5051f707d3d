#!/usr/bin/env bash
# graph6_to_catalogue against nauty's own reading of graph6 (showg -a prints
# adjacency matrices): all graphs that geng makes on 6 vertices, random
# labelled graphs of every order up to 62, and the example catalogues, which
# are geng's graphs on 5 vertices.  Exits 77 (skipped) without nauty.
#   nauty_round_trip.sh CONVERTER RANDOM_GRAPH6 EXAMPLES_DIR
set -uo pipefail
converter="$1"
random_graph6="$2"
examples="$3"
for tool in nauty-geng nauty-showg; do
  command -v "$tool" > /dev/null || { echo "nauty ($tool) is not installed: skipped"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

# showg -a prints "Graph k, order n." and rows without blanks, each graph
# after an empty line; this puts the catalogue in that form.
# The graph6 string after the order is checked on its own (graph6_names).
as_showg() { sed -e 's/^Graph \([0-9]*\), n = \([0-9]*\), .*$/Graph \1, order \2./' -e '/^Graph/!s/ //g'; }
# The graph6 strings the headers carry, one to a line.
graph6_names() { sed -n 's/^Graph [0-9]*, n = [0-9]*, //p'; }

compare() {
  local name="$1" input="$2"
  nauty-showg -a < "$input" 2> /dev/null | sed '/^$/d' > "$work/showg.txt"
  "$converter" < "$input" 2> /dev/null | as_showg > "$work/ours.txt"
  if [[ -s "$work/showg.txt" ]] && cmp -s "$work/showg.txt" "$work/ours.txt"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name: the catalogue differs from showg -a"
    diff "$work/showg.txt" "$work/ours.txt" | head -20
    failures=$((failures + 1))
  fi
  # Each header names its graph in graph6, exactly as the input line had it.
  if "$converter" < "$input" 2> /dev/null | graph6_names | cmp -s - <(sed 's/^>>graph6<<//' "$input"); then
    passed=$((passed + 1))
  else
    echo "FAIL: $name: the headers do not carry the input's graph6 strings"
    failures=$((failures + 1))
  fi
}

nauty-geng -q 6 > "$work/geng6.g6"
compare "all 156 graphs on 6 vertices" "$work/geng6.g6"
"$random_graph6" 310 7 > "$work/random.g6"
compare "random graphs of orders 1 to 62" "$work/random.g6"
nauty-geng -q -c 6 | sed '1s/^/>>graph6<</' > "$work/header.g6"
compare "the >>graph6<< header" "$work/header.g6"

# The example catalogues are geng's graphs on 5 vertices, converted with
# the plain headers.
for pair in "graphs.txt:-A" "graphs_L.txt:-L"; do
  file="${pair%%:*}"
  if nauty-geng -q 5 | "$converter" --plain "${pair##*:}" | cmp -s - "$examples/$file"; then
    passed=$((passed + 1))
  else
    echo "FAIL: examples/$file is not the catalogue of nauty-geng 5 (${pair##*:})"
    failures=$((failures + 1))
  fi
done

echo "nauty round trip: $passed passed, $failures failed"
[[ $failures == 0 ]]
