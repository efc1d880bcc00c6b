# Without a terminal on standard input or output the program says why on
# one line of standard error, exits 1 and touches nothing.
set -euo pipefail
ORBILEX=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
set +e
"$ORBILEX" </dev/null >out 2>err
code=$?
set -e
[ "$code" = 1 ] || { echo "FAIL: exit code $code"; exit 1; }
[ "$(wc -l <err)" = 1 ] || { echo "FAIL: stderr: $(cat err)"; exit 1; }
grep -q 'not a terminal' err || { echo "FAIL: stderr: $(cat err)"; exit 1; }
[ ! -s out ] || { echo "FAIL: wrote to standard output"; exit 1; }
[ "$(ls -A)" = "$(printf 'err\nout')" ] || { echo "FAIL: files left: $(ls -A)"; exit 1; }
echo "ok"
