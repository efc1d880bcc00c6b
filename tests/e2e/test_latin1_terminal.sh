# An ISO-8859-1 terminal (a locale generated for the test with localedef),
# once with colours (xterm) and once without (vt220): the screens come in
# ISO-8859-1 with the lines through the terminal's line-drawing set, an
# entry typed with an e acute is stored as code 130, and a character that
# code page 437 lacks is refused. Driven on a bare pseudo-terminal, since
# tmux reads every program's output as UTF-8.
set -euo pipefail
ORBILEX=$(realpath "${1:?usage: $0 /path/to/orbilex}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
command -v localedef >/dev/null || { echo "FAIL: localedef is missing (scripts/setup installs it)" >&2; exit 1; }
mkdir "$WORK/locales"
localedef -i en_US -f ISO-8859-1 "$WORK/locales/en_US.ISO-8859-1" >"$WORK/localedef.log" 2>&1 ||
  [ -f "$WORK/locales/en_US.ISO-8859-1/LC_CTYPE" ] || { cat "$WORK/localedef.log" >&2; exit 1; }
for term in xterm vt220; do
  mkdir "$WORK/run-$term"
  python3 "$(dirname "$0")/latin1_session.py" "$ORBILEX" "$term" "$WORK/locales" en_US.ISO-8859-1 "$WORK/run-$term"
done
echo "ok"
