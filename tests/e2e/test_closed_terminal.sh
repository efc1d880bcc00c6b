# A copy run with SIGHUP ignored (as under nohup) waits for another copy's
# lock; its terminal closes meanwhile. It stops with 129 and touches no file:
# the other copy's entry and the old one are all the data file holds after.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
TARGET=second start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.old.example "Stored before"
printf 'trap "" HUP\n"$1"\necho $? >"$2"\n' >"$WORK/without_hangup.sh"

to_www_add() {
  to_main_menu
  to_category_menu 4 'WWW MENU'
  keys 1 Enter
}

run_orbilex
to_www_add
wait_for 'INTERNET ADDRESS : http://'
TARGET=second keys "bash $WORK/without_hangup.sh $ORBILEX $WORK/second.code" Enter
TARGET=second to_www_add
TARGET=second wait_for 'Working\.\.\.'
T kill-session -t second

keys -l 'www.first.example'
keys Enter
keys -l 'Added by the first copy'
keys Enter
wait_for 'WWW MENU'
for _ in $(seq 200); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/second.code" 2>/dev/null)" = 129 ] ||
  fail "the copy without a terminal ended with '$(cat "$WORK/second.code" 2>/dev/null)', not 129"

to_main_menu_from_category
exit_from_main_menu
expect_only_records "$run" orblex.003 \
  "www.first.example" "Added by the first copy" \
  "www.old.example" "Stored before"
echo "ok"
