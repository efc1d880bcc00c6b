# The import's peak memory (the resident high-water mark of its process,
# from wait4) stays within 64 MiB and 128 bytes for each entry stored,
# whatever its input: 200 MB of TSV lines each refused, a million copies
# of one line (one entry stored), one line of 50 MB, and a million new
# entries; and so does the recovery that carries out a journal of a
# million entries that a stop left. Each input is generated here (by a process of its own, so that
# the measuring one stays small: a child's high-water mark counts what it
# held before it became the program) and imported once into an empty
# directory; what each stored is checked too. A sanitizer build's memory
# says nothing of the program's: there the test is skipped.
set -euo pipefail
[ -z "${ASAN_OPTIONS:-}" ] || { echo "skipped under the sanitizers"; exit 0; }
ORBILEX=$(realpath "${1:?usage: $0 /path/to/orbilex}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/books"
failed=0

# generate PYTHON-EXPRESSION-WRITING-TO-out
generate() {
  python3 -c "import sys
out = sys.stdout.buffer
$1" >"$WORK/input.tsv"
}

# measure NAME STORED [ARGUMENT...]: runs the program in the books (by
# default importing the input), checks the peak and what was stored.
measure() {
  local name=$1 stored=$2
  shift 2
  [ $# -gt 0 ] || set -- import "$WORK/input.tsv"
  local result
  result=$(python3 - "$ORBILEX" "$WORK" "$@" <<'PYTHON'
import os, subprocess, sys
orbilex, work = sys.argv[1], sys.argv[2]
with open(os.devnull, "wb") as quiet, open(os.path.join(work, "err"), "wb") as err:
    child = subprocess.Popen([orbilex, "-C", os.path.join(work, "books")] + sys.argv[3:], stdout=quiet, stderr=err)
    _, status, usage = os.wait4(child.pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
PYTHON
)
  local code=${result% *} peak_kib=${result#* }
  local held=0
  [ -f "$WORK/books/orblex.003" ] && held=$(($(stat -c %s "$WORK/books/orblex.003") / 142))
  local bound_kib=$((64 * 1024 + 128 * stored / 1024))
  local verdict=ok left
  left=$(ls "$WORK/books" | grep -v '^orblex\.00[0-3]$' || true)
  if [ "$peak_kib" -gt "$bound_kib" ] || [ "$held" != "$stored" ] || [ "$code" -gt 1 ] || [ -n "$left" ]; then
    verdict=FAIL
    failed=1
  fi
  rm -f "$WORK/books/"*
  echo "$verdict: $name: peak $((peak_kib / 1024)) MiB, bound $((bound_kib / 1024)) MiB; exit $code, $held stored;" \
    "$(tail -n 1 "$WORK/err" | head -c 200)${left:+; left: $left}"
}

# An address longer than any category takes: each line refused.
generate 'line = b"http://" + b"r" * 1000 + b"\tlong\n"
for _ in range(200 * 1000 * 1000 // len(line) // 1000): out.write(line * 1000)'
measure "200 MB of refused lines" 0
generate 'out.write(b"http://one.example/\tOne\n" * 1000000)'
measure "1,000,000 copies of one line" 1
generate 'out.write(b"http://" + b"x" * (50 * 1000 * 1000) + b"\tlong\n")'
measure "one line of 50 MB" 0
generate 'for block in range(1000):
    out.write(b"".join(b"http://www.site%07d.example.org/\tEntry %07d, a typical description\n" % (i, i)
                       for i in range(block * 1000, block * 1000 + 1000)))'
measure "1,000,000 new entries" 1000000
# A journal as an import writes it (version 3: the head, each entry its
# category's number and its record, the counts, the CRC-32), left by a
# stop; any mode carries it out first.
python3 -c "import struct, sys, zlib
def field(text): return bytes([len(text)]) + text.ljust(70, b'\0')
body = bytearray(b'ORBLXIMP\x03\x04')
for i in range(1000000):
    body += b'\x03' + field(b'www.site%07d.example.org/' % i) + field(b'Entry %07d' % i)
body += struct.pack('<4I', 0, 0, 0, 1000000)
body += struct.pack('<I', zlib.crc32(body))
sys.stdout.buffer.write(body)" >"$WORK/books/ORBLEX.IMP"
measure "the recovery of a journal of 1,000,000 entries" 1000000 export --format=tsv
exit $failed
