# Adds two WWW entries through the menus, lists them newest first, leaves
# the program and checks the data file's bytes.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run_orbilex
wait_for 'By Pellworth'
keys Space
wait_for 'MAIN MENU'
keys 4 Enter
wait_for 'WWW MENU'

add_entry() {
  keys 1 Enter
  wait_for 'INTERNET ADDRESS : http://'
  keys -l "$1"
  keys Enter
  keys -l "$2"
  keys Enter
  wait_for 'WWW MENU'
}
add_entry 'www.first.example' 'The first entry'
add_entry 'www.second.example/path' 'The second one, shown first'

keys 4 Enter
wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(screen_text)
grep -q 'WWW Database Address List' <<<"$listing" || fail "no WWW list title"
second=$(grep -nF 'ADDRESS: http://www.second.example/path' <<<"$listing" | cut -d: -f1)
first=$(grep -nF 'ADDRESS: http://www.first.example' <<<"$listing" | cut -d: -f1)
[ -n "$second" ] && [ -n "$first" ] || fail "an entry is missing from the list"
[ "$second" -lt "$first" ] || fail "the newest entry is not listed first"
grep -qF 'DESCRIPTION: The second one, shown first' <<<"$listing" || fail "a description is missing"
keys Escape
wait_for 'WWW MENU'
keys 6 Enter
wait_for 'MAIN MENU'
keys 5 Enter
[ "$(exit_code)" = 0 ] || fail "exit code $(cat "$WORK/exit.code"), not 0"
expect_modes_restored

# Two records of 142 bytes, newest first: a length byte and 70 characters of
# the address as typed (without "http://"), then the same for the description.
python3 - "$WORK/run" <<'PY' || fail "the data file is not as expected"
import os, sys
run = sys.argv[1]
def field(text):
    return bytes([len(text)]) + text.encode("ascii").ljust(70, b"\0")
expected = (field("www.second.example/path") + field("The second one, shown first") +
            field("www.first.example") + field("The first entry"))
names = sorted(os.listdir(run))
if names != ["orblex.003"]:
    sys.exit(f"files left: {names}")
with open(os.path.join(run, "orblex.003"), "rb") as f:
    actual = f.read()
if actual != expected:
    sys.exit(f"expected {expected.hex()}\nactual   {actual.hex()}")
PY
echo "ok"
