#!/usr/bin/env bash
# graph6_to_catalogue as a user runs it: standard input or a file, its
# catalogue on standard output, messages and exit status.
#   converter_cli.sh CONVERTER [memory-cap]
# With "memory-cap" it also converts a large input under a small address
# space limit (not under sanitizers, which reserve huge address ranges).
set -uo pipefail
converter="$1"
memory_cap="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

fail() {
  echo "FAIL: $case_name: $*"
  echo "  stdout: $(head -c 600 "$work/out" | sed 's/$/|/' | tr '\n' ' ')"
  echo "  stderr: $(head -c 600 "$work/err")"
  failures=$((failures + 1))
}

# run NAME STDIN ARGS...: runs the converter; status in $status.
run() {
  case_name="$1"
  local input="$2"
  shift 2
  printf '%b' "$input" | "$converter" "$@" > "$work/out" 2> "$work/err"
  status=$?
}

expect_status() { [[ $status == "$1" ]] || { fail "exit status $status, expected $1"; return 1; }; }
expect_out() { [[ "$(cat "$work/out"; echo .)" == "$(printf '%b' "$1"; echo .)" ]] || { fail "unexpected output"; return 1; }; }
expect_err() { grep -qF -- "$1" "$work/err" || { fail "standard error lacks \"$1\""; return 1; }; }
expect_no_err() { [[ ! -s "$work/err" ]] || { fail "unexpected message"; return 1; }; }
expect_graphs() {
  [[ "$(grep -c '^Graph' "$work/out")" == "$1" ]] || { fail "expected $1 graphs"; return 1; }
}
ok() { passed=$((passed + 1)); }

petersen='Graph 3, n = 10, IheA@GUAo\n0 1 0 0 1 1 0 0 0 0\n1 0 1 0 0 0 1 0 0 0\n0 1 0 1 0 0 0 1 0 0\n0 0 1 0 1 0 0 0 1 0\n1 0 0 1 0 0 0 0 0 1\n1 0 0 0 0 0 0 1 1 0\n0 1 0 0 0 0 0 0 1 1\n0 0 1 0 0 1 0 0 0 1\n0 0 0 1 0 1 1 0 0 0\n0 0 0 0 1 0 1 1 0 0\n'

run "header, carriage returns, path, K4, Petersen" '>>graph6<<Bg\r\nC~\r\nIheA@GUAo\n'
expect_status 0 && expect_no_err &&
  expect_out "Graph 1, n = 3, Bg\n0 1 0\n1 0 1\n0 1 0\nGraph 2, n = 4, C~\n0 1 1 1\n1 0 1 1\n1 1 0 1\n1 1 1 0\n$petersen" && ok

run "Laplacian matrices, last line without line feed" 'Bg\nC~' --laplacian
expect_status 0 &&
  expect_out "Graph 1, n = 3, Bg\n1 -1 0\n-1 2 -1\n0 -1 1\nGraph 2, n = 4, C~\n3 -1 -1 -1\n-1 3 -1 -1\n-1 -1 3 -1\n-1 -1 -1 3\n" && ok

run "empty input" ''
expect_status 0 && expect_no_err && expect_out '' && ok

run "blank lines only" '\n\r\n\n'
expect_status 0 && expect_no_err && expect_out '' && ok

run "orders 0 and 1: order 0 skipped and keeps its number" '?\n@\n?\n'
expect_status 0 && expect_out 'Graph 2, n = 1, @\n0\n' &&
  expect_err 'standard input, line 1: graph 1 has order 0, which a catalogue cannot hold; skipped' &&
  expect_err '2 graphs of order 0 skipped in all' && ok

run "malformed line stops with its line number" 'Bg\n\nC~x\nBg\n'
expect_status 2 && expect_out 'Graph 1, n = 3, Bg\n0 1 0\n1 0 1\n0 1 0\n' &&
  expect_err 'graph6_to_catalogue: standard input, line 3: a graph of order 4 takes 2 characters in graph6, this line has 3' &&
  ok

run "sparse6 is rejected" ':Fa@x^\n'
expect_status 2 && expect_out '' && expect_err 'line 1: this is sparse6' && ok

run "digraph6 is rejected" 'Bg\n&B?\n'
expect_status 2 && expect_err 'line 2: this is digraph6' && ok

order63="~??~$(printf '?%.0s' $(seq 1 327))"
run "order 63 is not supported" "Bg\n$order63\nBg\n"
expect_status 2 && expect_out 'Graph 1, n = 3, Bg\n0 1 0\n1 0 1\n0 1 0\n' &&
  expect_err 'line 2: this graph has order 63: order 63 or more is not supported' && ok

# 33 vertices, no edges: N(33) = '`', then 528 bits in 88 bytes.
order33="\`$(printf '?%.0s' $(seq 1 88))"
run "order 33 is written, with a warning" "$order33\nBg\n$order33\n"
expect_status 0 && expect_err 'line 1: graph 1 has order 33; the spectral programs take at most 32 vertices' &&
  expect_err '2 graphs with more than 32 vertices in all' && expect_graphs 3 && ok

printf 'Bg\nC~\n' > "$work/in.g6"
run "input named on the command line" '' -L "$work/in.g6"
expect_status 0 && expect_graphs 2 && [[ "$(sed -n 2p "$work/out")" == "1 -1 0" ]] && ok

run "file names in messages" '' "$work/in.g6x"
expect_status 1 && expect_err "cannot open \"$work/in.g6x\"" && ok
printf 'Bg\nBh\n' > "$work/bad.g6"
run "malformed line in a file" '' "$work/bad.g6"
expect_status 2 && expect_err "\"$work/bad.g6\", line 2: the padding bits" && ok

run "standard input as -" 'Bg\n' -
expect_status 0 && expect_graphs 1 && ok

run "unknown option" 'Bg\n' --sparse
expect_status 1 && expect_out '' && expect_err 'unknown option "--sparse"' && ok

run "two input files" '' "$work/in.g6" "$work/in.g6"
expect_status 1 && expect_err 'one input file at most' && ok

# The graph6 string in the header leads back to the graph with one grep;
# --plain keeps the headers without it.
run "plain headers" '>>graph6<<Bg\r\nC~\n' --plain
expect_status 0 && expect_no_err &&
  expect_out "Graph 1, n = 3\n0 1 0\n1 0 1\n0 1 0\nGraph 2, n = 4\n0 1 1 1\n1 0 1 1\n1 1 0 1\n1 1 1 0\n" && ok

run "version" '' --version
expect_status 0 && [[ "$(cat "$work/out")" == "graph6_to_catalogue (spectral graph toolkit) "* ]] && ok

run "help" '' --help
expect_status 0 && expect_no_err && [[ "$(head -1 "$work/out")" == "Usage: graph6_to_catalogue [-A | -L] [--plain] [FILE]" ]] &&
  ok

if [[ -w /dev/full ]]; then
  case_name="full output device"
  printf 'Bg\n' | "$converter" > /dev/full 2> "$work/err"
  status=$?
  : > "$work/out"
  expect_status 2 && expect_err 'writing the catalogue to standard output failed' && ok
fi

if [[ "$memory_cap" == memory-cap ]]; then
  # 10 million graphs (20 MB in, 190 MB out) within 12 MB of address space.
  case_name="streaming under a memory cap"
  last="$(yes @ | head -n 10000000 | (ulimit -v 12288; "$converter") 2> "$work/err" | tail -n 2 | head -n 1)"
  if [[ "$last" == "Graph 10000000, n = 1, @" ]]; then ok; else : > "$work/out"; fail "last header \"$last\""; fi
fi

echo "converter: $passed passed, $failures failed"
[[ $failures == 0 ]]
