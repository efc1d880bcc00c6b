# Shared by the end-to-end tests: the program in a real terminal emulator
# (tmux, 80x25, on a private server socket) inside a temporary directory,
# with a plain interactive shell in front of it. Sourced, never run.
set -euo pipefail

ORBILEX=$(realpath "${1:?usage: $0 /path/to/orbilex}")
WORK=$(mktemp -d)
SOCKET="orbilex-e2e-$$-$RANDOM"
T() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
# The terminal the helpers below act on; a test with two terminals names
# the second one for a call, as in: TARGET=second keys Enter
TARGET=e2e

cleanup() {
  T kill-server 2>/dev/null || true
  rm -rf "$WORK" 2>/dev/null || { sleep 0.2; rm -rf "$WORK"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  T capture-pane -p -t "$TARGET" >&2 2>/dev/null || true
  exit 1
}

# Starts the shell in a terminal of the given size (default 80x25).
start_terminal() {
  local columns=${1:-80} rows=${2:-25}
  printf 'set -g status off\nset -g default-terminal tmux-256color\nset -g history-limit 0\n' >"$WORK/tmux.conf"
  mkdir -p "$WORK/run"
  T new-session -d -s "$TARGET" -x "$columns" -y "$rows" -c "$WORK/run" \
    "env -i PATH=/usr/bin:/bin HOME=$WORK HISTFILE=/dev/null TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i"
  wait_for '^\$'
}

screen_text() { T capture-pane -p -t "$TARGET"; }
screen_colours() { T capture-pane -p -e -t "$TARGET"; }
row_text() { screen_text | sed -n "${1}p"; }
cursor() { T display-message -p -t "$TARGET" '#{cursor_x},#{cursor_y}'; }  # 0-based
cursor_visible() { T display-message -p -t "$TARGET" '#{cursor_flag}'; }

# Waits (up to 10 s) until the screen shows a line matching the pattern.
wait_for() {
  local pattern=$1
  for _ in $(seq 200); do
    screen_text | grep -qE -- "$pattern" && return 0
    sleep 0.05
  done
  fail "the screen never showed /$pattern/"
}

# Waits until the screen no longer shows the pattern.
wait_gone() {
  local pattern=$1
  for _ in $(seq 200); do
    screen_text | grep -qE -- "$pattern" || return 0
    sleep 0.05
  done
  fail "the screen still shows /$pattern/"
}

keys() { T send-keys -t "$TARGET" "$@"; }

# The program's process in this terminal (other tests may run it at the same time).
orbilex_pid() {
  pgrep -s "$(T display-message -p -t "$TARGET" '#{pane_pid}')" -f "^$ORBILEX\$" || fail "the program is not running"
}

# Types the command line that runs the program, noting the terminal's modes
# before and after it and its exit code, each in a file of WORK. The
# subshell keeps the rest of the line waiting while the program is suspended.
# An argument is a shell command run just before the program, in the same
# subshell (a limit to set: "ulimit -f 1").
# LAUNCHER, when set, is put in front of the program (held_sync's command).
run_orbilex() {
  rm -f "$WORK/modes.after"
  keys "(stty -g >$WORK/modes.before; ${1:+$1; }${LAUNCHER:+$LAUNCHER }$ORBILEX; echo \$? >$WORK/exit.code; stty -g >$WORK/modes.after)" Enter
}

# The command that runs a program under strace with its Nth fsync held for
# the seconds given: a copy whose file work takes that long, holding the
# lock meanwhile. (A sanitizer build's leak check cannot run under a tracer:
# it is turned off there.)
held_sync() {
  echo "env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=$(($2 * 1000000)):when=$1"
}
# The command that runs a program under strace, logging the calls given.
traced() { echo "env ASAN_OPTIONS=detect_leaks=0 strace -f -o $1 -e trace=$2"; }

# Waits for the program to end; prints its exit code.
exit_code() {
  for _ in $(seq 200); do
    if [ -s "$WORK/modes.after" ]; then
      cat "$WORK/exit.code"
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end"
}

# Waits for the program to end and checks its exit code.
expect_exit_code() {
  local code
  code=$(exit_code)
  [ "$code" = "$1" ] || fail "exit code $code${2:+ $2}, not $1"
}

# From the title screen (with "By Pellworth" on it) to the main menu, with
# the key given (Space unless told).
to_main_menu() {
  wait_for 'By Pellworth'
  keys "${1:-Space}"
  wait_for 'MAIN MENU'
}

# From the main menu into a category menu: the item's digit and the menu's title.
to_category_menu() {
  keys "$1" Enter
  wait_for "$2"
}

# From the title screen into the WWW menu.
to_www_menu() {
  to_main_menu
  to_category_menu 4 'WWW MENU'
}

# Back from a category menu (with "6. Exit To Main Menu") to the main menu.
to_main_menu_from_category() {
  keys 6 Enter
  wait_for 'MAIN MENU'
}

# "5. Exit To DOS" from the main menu: exit code 0 and the terminal as it was.
exit_from_main_menu() {
  keys 5 Enter
  expect_exit_code 0
  expect_modes_restored
}

expect_modes_restored() {
  cmp -s "$WORK/modes.before" "$WORK/modes.after" ||
    fail "terminal modes differ: $(cat "$WORK/modes.before") / $(cat "$WORK/modes.after")"
  [ "$(cursor_visible)" = 1 ] || fail "the cursor is left hidden"
}

# The pointer (the right-pointing triangle) stands on the row.
pointer_row() {
  screen_text | grep -n '►' | cut -d: -f1 | tr '\n' ' ' | sed 's/ $//'
}

# The terminal colours (foreground and background SGR numbers) in effect at
# the first pointer on the row, read from the escape sequences tmux reports.
pointer_colours() {
  local line
  line=$(screen_colours | sed -n "${1}p")
  line=${line%%►*}
  local foreground=39 background=49 parameter
  for parameter in $(printf '%s' "$line" | grep -oE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' ' '); do
    case $parameter in
      0) foreground=39 background=49 ;;
      3[0-9] | 9[0-7]) foreground=$parameter ;;
      4[0-9]) background=$parameter ;;
    esac
  done
  echo "$foreground $background"
}

# Writes a data file of the entries given as address and description pairs:
# 142 bytes each, a length byte and 70 zero-filled characters per text.
write_records() {
  local file=$1
  shift
  python3 - "$file" "$@" <<'PY'
import sys
def field(text):
    return bytes([len(text)]) + text.encode("latin-1").ljust(70, b"\0")
with open(sys.argv[1], "wb") as out:
    texts = sys.argv[2:]
    for address, description in zip(texts[0::2], texts[1::2]):
        out.write(field(address) + field(description))
PY
}

# Checks that the directory holds the one data file and nothing else, and that
# the file holds exactly the records given as address and description pairs.
expect_only_records() {
  local dir=$1 file=$2
  shift 2
  python3 - "$dir" "$file" "$@" <<'PY' || fail "the data file is not as expected"
import os, sys
directory, name, texts = sys.argv[1], sys.argv[2], sys.argv[3:]
def field(text):
    return bytes([len(text)]) + text.encode("latin-1").ljust(70, b"\0")
expected = b"".join(field(a) + field(d) for a, d in zip(texts[0::2], texts[1::2]))
names = sorted(os.listdir(directory))
if names != [name]:
    sys.exit(f"files left: {names}")
with open(os.path.join(directory, name), "rb") as f:
    actual = f.read()
if actual != expected:
    sys.exit(f"expected {expected.hex()}\nactual   {actual.hex()}")
PY
}
