# The command line of the built program, with standard input and output
# redirected and no terminal: --help, -h, --version, wrong use, --help and
# --version to an output that takes nothing, -C, every
# export format imported again into an empty directory (byte-identical data
# files over every byte an import stores), a query through a pipe,
# and a standard output that takes nothing.
set -euo pipefail
ORBILEX=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }
code() { set +e; "$@" >out 2>err; echo $? >code; set -e; cat code; }

[ "$(code "$ORBILEX" --help)" = 0 ] || fail "--help: exit $(cat code)"
grep -q '^Usage: orbilex' out && [ ! -s err ] || fail "--help: $(cat out err)"
[ "$(code "$ORBILEX" --version)" = 0 ] && [ "$(cat out)" = "Orbilex 1.5" ] || fail "--version: $(cat out)"
[ "$(code "$ORBILEX" -h)" = 0 ] && cmp -s out <("$ORBILEX" --help) || fail "-h: $(cat out err)"
# A wrong command line names its fault and points at --help, in two lines.
pointer="Try 'orbilex --help' for the usage."
[ "$(code "$ORBILEX" --frobnicate)" = 2 ] || fail "a wrong option: exit $(cat code)"
[ ! -s out ] && [ "$(cat err)" = "orbilex: unknown option '--frobnicate'
$pointer" ] || fail "a wrong option: $(cat err)"
[ "$(code "$ORBILEX" --version extra)" = 2 ] && [ ! -s out ] || fail "--version extra: exit $(cat code) $(cat out)"
[ "$(cat err)" = "orbilex: --version takes no argument: 'extra'
$pointer" ] || fail "--version extra: $(cat err)"
# --help and --version to a standard output that takes nothing say so and
# end as export does.
for option in --help --version; do
  set +e
  "$ORBILEX" $option >/dev/full 2>err
  status=$?
  "$ORBILEX" $option >&- 2>err.closed
  closed=$?
  set -e
  [ $status = 101 ] && [ "$(cat err)" = "orbilex: standard output: No space left on device" ] ||
    fail "$option to /dev/full: $status $(cat err)"
  [ $closed = 162 ] && [ "$(cat err.closed)" = "orbilex: standard output: Bad file descriptor" ] ||
    fail "$option to a closed standard output: $closed $(cat err.closed)"
done
[ "$(code "$ORBILEX" -C "$WORK/none" export)" = 2 ] || fail "-C into nothing: exit $(cat code)"
grep -q "cannot change to directory '$WORK/none': No such file or directory" err || fail "-C: $(cat err)"
# -C applies to the full-screen program too, which still wants a terminal.
mkdir screen
[ "$(code "$ORBILEX" -C screen </dev/null)" = 1 ] && grep -q 'not a terminal' err || fail "-C, full screen: $(cat err)"
[ -z "$(ls -A screen)" ] || fail "the full-screen program touched files without a terminal"

# Data files with every byte value but 8, 13 and 27, which the Add form
# cannot take, and 10, the line end, which no import takes; the E-Mail
# addresses without what no e-mail address holds (white space, quotes,
# commas, angle brackets, a second @). Within the Add form's limits.
mkdir books
python3 - books <<'PY'
import os, sys
limits = {"orblex.000": (55, True), "orblex.001": (49, False), "orblex.002": (46, False), "orblex.003": (48, False)}
data = bytes(b for b in range(256) if b not in (8, 10, 13, 27))
in_addresses = bytes(b for b in data if b not in b'\t\x0b\x0c ",<>@\xff')
def record(address, description):
    field = lambda t: bytes([len(t)]) + t.ljust(70, b"\0")
    return field(address) + field(description)
for name, (limit, at) in limits.items():
    step = limit - (1 if at else 0)
    chars = in_addresses if at else data
    out = b""
    for i in range(0, len(chars), step):
        piece = chars[i:i + step]
        out += record(piece[:len(piece) // 2] + (b"@" if at else b"") + piece[len(piece) // 2:], b"")
    for i in range(0, len(data), 55):
        out += record(b"d%d" % i + (b"@x" if at else b""), data[i:i + 55])
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(out)
PY
before=$(cd books && sha256sum orblex.00?)
for format in tsv csv html vcard json; do
  [ "$(code "$ORBILEX" -C books export --format=$format)" = 0 ] || fail "export $format: $(cat err)"
  # Of the bell (code 7), which a bookmark file and a vCard cannot hold.
  ! grep -v ': the bell (code 7) is no character of a \(bookmark file\|vCard\): written as' err ||
    fail "export $format said: $(cat err)"
  case $format in html | vcard) grep -q 'the bell (code 7)' err || fail "export $format: no word of the bell";; esac
  mv out "export.$format"
  mkdir "into-$format"
  [ "$(code "$ORBILEX" -C "into-$format" import "../export.$format")" = 0 ] || fail "import $format: $(cat err)"
  grep -q 'stored, 0 skipped as already there, 0 refused$' err || fail "import $format: $(cat err)"
  if [ $format = vcard ]; then
    [ "$(ls "into-$format")" = orblex.000 ] || fail "vcard: $(ls "into-$format")"
    cmp -s books/orblex.000 "into-$format/orblex.000" || fail "vcard: the E-Mail data file differs"
  else
    for name in orblex.000 orblex.001 orblex.002 orblex.003; do
      cmp -s "books/$name" "into-$format/$name" || fail "$format: $name differs"
    done
    [ "$(ls -A "into-$format" | wc -l)" = 4 ] || fail "$format: files left: $(ls -A "into-$format")"
  fi
done
[ "$(cd books && sha256sum orblex.00?)" = "$before" ] || fail "export changed a data file"
[ "$(ls -A books | wc -l)" = 4 ] || fail "export left files: $(ls -A books)"

# Import from a pipe, query through one.
printf 'mailto:ann@example.org\tAnn \xc3\x84rger\nbob@example.org\tBob\n' | "$ORBILEX" -C books import - 2>err ||
  fail "import from a pipe: $(cat err)"
"$ORBILEX" -C books query 'äRGER' | cat >out || fail "query"
[ "$(cat out)" = "$(printf 'Orbilex: 1 entry\nann@example.org\tAnn \xc3\x84rger\t')" ] || fail "query: $(cat out)"
[ "$(code "$ORBILEX" -C books query nobody-at-all)" = 1 ] || fail "a query without match: exit $(cat code)"

set +e
"$ORBILEX" -C books export >/dev/full 2>err
status=$?
set -e
[ $status = 101 ] && grep -q 'standard output: No space left on device' err || fail "/dev/full: $status $(cat err)"
echo "ok"
