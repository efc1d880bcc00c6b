#!/usr/bin/env bash
# The terminal figures of the built program, measured on a fresh 80x25
# pseudo-terminal: the bytes of one pointer move in a category menu, the
# bytes of a category menu replacing the main menu (beside one naive full
# frame of it), and the time from start to the title screen (beside a
# program that only prints one line).
#
#   bench/terminal_figures.sh BUILD_DIR [--once]
set -euo pipefail
build=${1:?usage: terminal_figures.sh BUILD_DIR [--once]}
build=$(cd "$build" && pwd)
runs=21 settle=300
if [[ ${2:-} == --once ]]; then runs=1 settle=150; fi
probe=$build/bench/pty_probe
program=$build/orbilex

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the program's files, none here, would land in this directory

row() {  # figure measured limit unit ratio-or-empty target met
  printf '%-52s %12s %12s %8s  %-14s %s\n' "$1" "$2 $4" "$3 $4" "$5" "$6" "$7"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
within() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo met || echo "NOT MET"; }

printf '\n%-52s %12s %12s %8s  %-14s %s\n' "figure" "measured" "limit" "ratio" "target" ""
for terminal in xterm-256color tmux-256color; do
  # Title screen, then any key to the main menu, Enter into the E-Mail menu,
  # Down to move its pointer.
  mapfile -t sent < <(TERM=$terminal "$probe" --settle=$settle keys ' ' '\r' '\e[B' -- "$program")
  if [[ ${#sent[@]} -ne 4 ]]; then
    echo "terminal_figures: the program on $terminal did not answer every key" >&2
    exit 1
  fi
  move=${sent[3]} change=${sent[2]}
  naive=$(TERM=$terminal "$build/bench/naive_frame_size" "$terminal" email)
  half=$((naive / 2))
  row "Pointer move in a category menu ($terminal)" "$move" 35 bytes "$(ratio "$move" 35)" "<= 40 bytes" \
    "$(within "$move" 40)"
  row "Category menu replacing the main menu ($terminal)" "$change" "$naive" bytes "$(ratio "$change" "$naive")" \
    "<= 0.5x" "$(within "$change" "$half")"
done

export TERM=xterm-256color
title=$("$probe" --runs=$runs --settle=$settle start -- "$program")
line=$("$probe" --runs=$runs --settle=$settle start -- "$build/bench/one_line")
row "Start to the title screen (median of $runs)" "$(awk -v t="$title" 'BEGIN { printf "%.2f", t / 1000 }')" \
  "$(awk -v t="$line" 'BEGIN { printf "%.2f", t / 1000 }')" ms "$(ratio "$title" "$line")" "<= 3.0x" \
  "$(within "$title" $((line * 3)))"
