# Two copies of the program in one directory add to one category at once:
# the second waits under "Working..." while the first shows its form, goes
# on when the first is done, and in the end every entry is there.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
TARGET=second start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.old.example "Stored before"


run_orbilex
to_www_menu
TARGET=second keys "$ORBILEX; echo \$? >$WORK/second.code" Enter
TARGET=second to_www_menu

# The first copy shows its form and holds the address books meanwhile.
keys 1 Enter
wait_for 'INTERNET ADDRESS : http://'
TARGET=second keys 1 Enter
TARGET=second wait_for 'Working\.\.\.'
sleep 0.3
TARGET=second screen_text | grep -q 'INTERNET ADDRESS' && TARGET=second fail "the second copy did not wait"

keys -l 'www.first.example'
keys Enter
keys -l 'Added by the first copy'
keys Enter
wait_for 'WWW MENU'

TARGET=second wait_for 'INTERNET ADDRESS : http://'
TARGET=second keys -l 'www.second.example'
TARGET=second keys Enter
TARGET=second keys -l 'Added by the second copy'
TARGET=second keys Enter
TARGET=second wait_for 'WWW MENU'

# The first copy lists all three, newest first.
keys 4 Enter
wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(screen_text)
lines=""
for address in www.second.example www.first.example www.old.example; do
  line=$(grep -nF "ADDRESS: http://$address" <<<"$listing" | cut -d: -f1)
  [ -n "$line" ] || fail "$address is missing from the list"
  lines="$lines $line"
done
[ "$lines" = "$(tr ' ' '\n' <<<"$lines" | sort -n | tr '\n' ' ' | sed 's/ $//')" ] || fail "the entries are out of order"

keys Escape
wait_for 'WWW MENU'
to_main_menu_from_category
keys 5 Enter
[ "$(exit_code)" = 0 ] || fail "the first copy ended with $(cat "$WORK/exit.code")"
TARGET=second keys 6 Enter
TARGET=second wait_for 'MAIN MENU'
TARGET=second keys 5 Enter
for _ in $(seq 200); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/second.code" 2>/dev/null)" = 0 ] || fail "the second copy ended with $(cat "$WORK/second.code")"

expect_only_records "$run" orblex.003 \
  "www.second.example" "Added by the second copy" \
  "www.first.example" "Added by the first copy" \
  "www.old.example" "Stored before"
echo "ok"
