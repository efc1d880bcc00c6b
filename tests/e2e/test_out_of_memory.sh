# A command line that runs out of memory (an address-space limit set with
# ulimit -v, and an input line far longer than the limit leaves room for)
# ends with one line and status 203, and changes nothing.
# A sanitizer build reserves more address space than any such limit: there
# the test has nothing to show.
set -euo pipefail
ORBILEX=$(realpath "${1:?usage: $0 /path/to/orbilex}")
if [ -n "${ASAN_OPTIONS:-}" ]; then
  echo "skipped under the sanitizers"
  exit 0
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/run"
printf 'http://www.old.example\tStored before\n' | "$ORBILEX" -C "$WORK/run" import - 2>/dev/null
cp "$WORK/run/orblex.003" "$WORK/before"
python3 -c "import sys; sys.stdout.write('http://' + 'x' * 100_000_000 + '\tlong\n')" >"$WORK/long.tsv"
set +e
(ulimit -v 150000; "$ORBILEX" -C "$WORK/run" import "$WORK/long.tsv") >"$WORK/out" 2>"$WORK/err"
code=$?
set -e
[ "$code" = 203 ] || { echo "FAIL: exit status $code, not 203: $(head -c 300 "$WORK/err")" >&2; exit 1; }
[ "$(cat "$WORK/err")" = "orbilex: out of memory" ] || { echo "FAIL: said $(head -c 300 "$WORK/err")" >&2; exit 1; }
cmp -s "$WORK/run/orblex.003" "$WORK/before" || { echo "FAIL: the data file changed" >&2; exit 1; }
[ "$(ls "$WORK/run")" = "orblex.003" ] || { echo "FAIL: files left: $(ls "$WORK/run")" >&2; exit 1; }
echo "ok"
