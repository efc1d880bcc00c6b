# A copy waits for another copy's lock, and its terminal closes. It runs in
# a session of its own (started through setsid, with SIGHUP ignored), so
# the closing sends it no signal at all: the wait wakes by itself to look at
# the terminal, and the copy is gone with 129 while the other still holds
# the lock, having touched no file.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
TARGET=second start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.old.example "Stored before"
printf 'trap "" HUP\nsetsid -w "$1"\necho $? >"$2"\n' >"$WORK/own_session.sh"

to_www_add() {
  to_main_menu
  to_category_menu 4 'WWW MENU'
  keys 1 Enter
}

run_orbilex
to_www_add
wait_for 'INTERNET ADDRESS : http://'
TARGET=second keys "bash $WORK/own_session.sh $ORBILEX $WORK/second.code" Enter
TARGET=second to_www_add
TARGET=second wait_for 'Working\.\.\.'
T kill-session -t second

# The first copy keeps its form open meanwhile.
for _ in $(seq 100); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/second.code" 2>/dev/null)" = 129 ] ||
  fail "the copy without a terminal was still there (or ended with '$(cat "$WORK/second.code" 2>/dev/null)') while the lock was held"
screen_text | grep -q 'INTERNET ADDRESS : http://' || fail "the first copy's form is gone"

keys -l 'www.first.example'
keys Enter
keys -l 'Added by the first copy'
keys Enter
wait_for 'WWW MENU'
to_main_menu_from_category
exit_from_main_menu
expect_only_records "$run" orblex.003 \
  "www.first.example" "Added by the first copy" \
  "www.old.example" "Stored before"
echo "ok"
