# One copy is killed with its Add form open, when the category's entries are
# only in the scratch file; another copy, waiting for the lock to view that
# category, goes on once the first is gone, puts the entries back first,
# says so, and lists every one of them.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
TARGET=second start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.one.example "The first" www.two.example "The second"

run_orbilex
to_www_menu
TARGET=second keys "$ORBILEX; echo \$? >$WORK/second.code" Enter
TARGET=second to_www_menu

keys 1 Enter
wait_for 'INTERNET ADDRESS : http://'
[ ! -s "$run/orblex.003" ] || fail "the data file is not empty while the form is shown"
TARGET=second keys 4 Enter
TARGET=second wait_for 'Working\.\.\.'

kill -9 "$(orbilex_pid)"
[ "$(exit_code)" = 137 ] || fail "exit code $(cat "$WORK/exit.code") after kill -9, not 137"

TARGET=second wait_for 'ENTRIES RESTORED AFTER A STOP'
[ -s "$run/orblex.003" ] || TARGET=second fail "the message came before the entries were back"
TARGET=second keys Space
TARGET=second wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(TARGET=second screen_text)
grep -qF 'ADDRESS: http://www.one.example' <<<"$listing" || TARGET=second fail "the first entry is not listed"
grep -qF 'ADDRESS: http://www.two.example' <<<"$listing" || TARGET=second fail "the second entry is not listed"
TARGET=second keys Escape
TARGET=second wait_for 'WWW MENU'
TARGET=second keys 6 Enter
TARGET=second wait_for 'MAIN MENU'
TARGET=second keys 5 Enter
for _ in $(seq 200); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/second.code" 2>/dev/null)" = 0 ] || fail "the second copy ended with $(cat "$WORK/second.code")"

expect_only_records "$run" orblex.003 www.one.example "The first" www.two.example "The second"
echo "ok"
