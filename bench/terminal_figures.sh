#!/usr/bin/env bash
# The terminal figures of the built program: what it sends to the terminal
# and the processor time it takes, each beside the ncurses reference that
# draws the same screens (bench/terminal_bench, on fresh 80x25
# pseudo-terminals of three types, the keys typed as the programs wait),
# and the time from start to the title screen beside a program that only
# prints one line.
#
#   bench/terminal_figures.sh BUILD_DIR [--once]
set -euo pipefail
build=${1:?usage: terminal_figures.sh BUILD_DIR [--once]}
build=$(cd "$build" && pwd)
runs=21 settle=300
sizes=(--sizes=1000,10000,100000 --runs=3)
if [[ ${2:-} == --once ]]; then
  runs=1 settle=150
  sizes=(--quick)
fi
probe=$build/bench/pty_probe
program=$build/orbilex

"$build/bench/terminal_bench" "${sizes[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the program's files, none here, would land in this directory

row() {  # figure measured limit unit ratio-or-empty target met
  printf '%-52s %12s %12s %8s  %-14s %s\n' "$1" "$2 $4" "$3 $4" "$5" "$6" "$7"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
within() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo met || echo "NOT MET"; }

printf '\n%-52s %12s %12s %8s  %-14s %s\n' "figure" "measured" "limit" "ratio" "target" ""
export TERM=xterm-256color
title=$("$probe" --runs=$runs --settle=$settle start -- "$program")
line=$("$probe" --runs=$runs --settle=$settle start -- "$build/bench/one_line")
row "Start to the title screen (median of $runs)" "$(awk -v t="$title" 'BEGIN { printf "%.2f", t / 1000 }')" \
  "$(awk -v t="$line" 'BEGIN { printf "%.2f", t / 1000 }')" ms "$(ratio "$title" "$line")" "<= 3.0x" \
  "$(within "$title" $((line * 3)))"
