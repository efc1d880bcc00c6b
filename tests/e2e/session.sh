# Sourced by the end-to-end scripts: runs the built program in a private
# tmux server, 80 columns by 25 rows, in a fresh working directory, and
# offers the steps the scripts are written in.
set -euo pipefail

ORBILEX=$(realpath "$1")
SOCKET="orbilex-e2e-$$-$RANDOM"
WORKDIR=$(mktemp -d)
# The private server's socket lives in a directory of its own and goes with it.
export TMUX_TMPDIR=$(mktemp -d)
unset TMUX
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORKDIR" "$TMUX_TMPDIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

# Starts the program; its exit code lands in $WORKDIR/.exit-code.
start() {
  tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORKDIR" \
    "'$ORBILEX'; echo \$? > .exit-code; sleep 60"
}

screen() { tmux -L "$SOCKET" capture-pane -p -t 0; }

# Sends tmux key names (Enter, Escape, C-f, ...) or literal text with -l.
keys() { tmux -L "$SOCKET" send-keys -t 0 "$@"; }

# Waits up to ten seconds for the text to appear on the screen.
wait_for() {
  local text=$1 tries=200
  while ((tries-- > 0)); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "never saw: $text"
}

# Waits for the program to end and checks its exit code.
wait_exit() {
  local expected=$1 tries=200
  while ((tries-- > 0)); do
    if [[ -s "$WORKDIR/.exit-code" ]]; then
      local code
      code=$(cat "$WORKDIR/.exit-code")
      [[ "$code" == "$expected" ]] || fail "exit code $code, expected $expected"
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end"
}

# Prints one stored entry: a length byte and 70 bytes for the address, then
# the same for the description, zero-filled.
record() {
  local text
  for text in "$1" "$2"; do
    printf "\\$(printf %03o "${#text}")"
    printf '%s' "$text"
    head -c $((70 - ${#text})) /dev/zero
  done
}

# The bytes of a file as hex, for comparing files.
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
