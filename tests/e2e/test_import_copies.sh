# Imports and other copies of the program in one directory: an import lands
# at once while a full-screen copy shows its Add form, and the Add then puts
# its entry in front of it; two imports at once both store all their
# entries, each as one block in front of the old ones.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.old.example "Stored before"

run_orbilex
wait_for 'By Pellworth'
keys Space
wait_for 'MAIN MENU'
keys 4 Enter
wait_for 'WWW MENU'
keys 1 Enter
wait_for 'INTERNET ADDRESS : http://'

printf 'http://www.imported.example\tImported\n' >"$WORK/one.tsv"
("$ORBILEX" -C "$run" import "$WORK/one.tsv" 2>"$WORK/import.err"; echo $? >"$WORK/import.code") &
for _ in $(seq 40); do [ -s "$WORK/import.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/import.code" 2>/dev/null)" = 0 ] ||
  fail "the import did not land within 2 s while the form was shown: $(cat "$WORK/import.err")"
grep -q 'waiting' "$WORK/import.err" && fail "the import waited: $(cat "$WORK/import.err")"
screen_text | grep -q 'INTERNET ADDRESS : http://' || fail "the form is gone"

keys -l 'www.typed.example'
keys Enter
keys -l 'Typed meanwhile'
keys Enter
wait_for 'WWW MENU'
keys 6 Enter
wait_for 'MAIN MENU'
keys 5 Enter
[ "$(exit_code)" = 0 ] || fail "the full-screen copy ended with $(cat "$WORK/exit.code")"
expect_only_records "$run" orblex.003 \
  www.typed.example "Typed meanwhile" \
  www.imported.example Imported \
  www.old.example "Stored before"
# Two imports at once, of 3000 entries each in two categories.
for copy in a b; do
  python3 - "$copy" >"$WORK/$copy.tsv" <<'PY'
import sys
copy = sys.argv[1]
for n in range(3000):
    print(f"http://{copy}{n}.example/\t{copy} {n}")
    print(f"ftp://{copy}{n}.example/\t{copy} {n}")
PY
done
("$ORBILEX" -C "$run" import "$WORK/a.tsv" 2>"$WORK/a.err"; echo $? >"$WORK/a.code") &
("$ORBILEX" -C "$run" import "$WORK/b.tsv" 2>"$WORK/b.err"; echo $? >"$WORK/b.code") &
wait
for copy in a b; do
  [ "$(cat "$WORK/$copy.code")" = 0 ] || fail "import $copy ended with $(cat "$WORK/$copy.code"): $(cat "$WORK/$copy.err")"
  grep -q '^orbilex: import: 6000 stored, 0 skipped as already there, 0 refused$' "$WORK/$copy.err" ||
    fail "import $copy: $(cat "$WORK/$copy.err")"
done
"$ORBILEX" -C "$run" export www ftp >"$WORK/all.tsv"
python3 - "$WORK/all.tsv" <<'PY' || fail "the two imports are not each one block in front of the old entries"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
www = [l for l in lines if l.startswith("http://")]
ftp = [l for l in lines if l.startswith("ftp://")]
def block(copy, scheme):
    return [f"{scheme}://{copy}{n}.example/\t{copy} {n}" for n in range(3000)]
old = ["http://www.typed.example\tTyped meanwhile", "http://www.imported.example\tImported", "http://www.old.example\tStored before"]
for scheme, got, tail in (("http", www, old), ("ftp", ftp, [])):
    first = got[0].split("://")[1][0]
    second = "b" if first == "a" else "a"
    if got != block(first, scheme) + block(second, scheme) + tail:
        sys.exit(f"{scheme}: {len(got)} lines, not two blocks")
if www[0].split("://")[1][0] != ftp[0].split("://")[1][0]:
    sys.exit("the two categories were imported in different orders")
PY
[ "$(ls -A "$run" | tr '\n' ' ')" = "orblex.001 orblex.003 " ] || fail "files left: $(ls -A "$run")"
echo "ok"
