# A command line that runs out of memory (an address-space limit set with
# ulimit -v: twice what an import of one entry needs, and an input of a
# million new entries, whose digests need more) ends with one line and
# status 203, and changes nothing. A line far longer than the limit leaves
# room for is read in bounded memory: it is refused, and nothing else.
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
(ulimit -v 24000; "$ORBILEX" -C "$WORK/run" import "$WORK/long.tsv") >"$WORK/out" 2>"$WORK/err"
code=$?
set -e
[ "$code" = 1 ] || { echo "FAIL: the long line: exit status $code, not 1: $(head -c 300 "$WORK/err")" >&2; exit 1; }
grep -q '^orbilex: import: 0 stored, 0 skipped as already there, 1 refused$' "$WORK/err" ||
  { echo "FAIL: the long line: said $(head -c 300 "$WORK/err")" >&2; exit 1; }
python3 -c "
import sys
out = sys.stdout
for i in range(1000000): out.write('http://www.site%07d.example.org/\tEntry %07d\n' % (i, i))" >"$WORK/many.tsv"
set +e
(ulimit -v 24000; "$ORBILEX" -C "$WORK/run" import "$WORK/many.tsv") >"$WORK/out" 2>"$WORK/err"
code=$?
set -e
[ "$code" = 203 ] || { echo "FAIL: exit status $code, not 203: $(head -c 300 "$WORK/err")" >&2; exit 1; }
[ "$(cat "$WORK/err")" = "orbilex: out of memory" ] || { echo "FAIL: said $(head -c 300 "$WORK/err")" >&2; exit 1; }
cmp -s "$WORK/run/orblex.003" "$WORK/before" || { echo "FAIL: the data file changed" >&2; exit 1; }
[ "$(ls "$WORK/run")" = "orblex.003" ] || { echo "FAIL: files left: $(ls "$WORK/run")" >&2; exit 1; }
echo "ok"
