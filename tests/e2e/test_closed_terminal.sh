# A copy run with SIGHUP ignored (as under nohup) waits for another copy's
# lock; its terminal closes meanwhile. It stops with 129 while the other copy
# still holds the lock, and touches no file: the other copy's entry and the
# old one are all the data file holds after. The second time it runs in a
# session of its own (started through setsid), so the closing sends it no
# signal at all: only the wait's own wake-up finds the terminal gone.
source "$(dirname "$0")/tmux_session.sh"
run=$WORK/run
printf 'trap "" HUP\n"$1"\necho $? >"$2"\n' >"$WORK/without_hangup.sh"
printf 'trap "" HUP\nsetsid -w "$1"\necho $? >"$2"\n' >"$WORK/own_session.sh"

to_www_add() {
  to_main_menu
  to_category_menu 4 'WWW MENU'
  keys 1 Enter
}

for launcher in without_hangup own_session; do
  start_terminal
  TARGET=second start_terminal
  rm -f "$WORK/second.code"
  write_records "$run/orblex.003" www.old.example "Stored before"

  run_orbilex
  to_www_add
  wait_for 'INTERNET ADDRESS : http://'
  TARGET=second keys "bash $WORK/$launcher.sh $ORBILEX $WORK/second.code" Enter
  TARGET=second to_www_add
  TARGET=second wait_for 'Working\.\.\.'
  T kill-session -t second

  # The first copy keeps its form open meanwhile.
  for _ in $(seq 100); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
  [ "$(cat "$WORK/second.code" 2>/dev/null)" = 129 ] ||
    fail "$launcher: the copy without a terminal was still there (or ended with '$(cat "$WORK/second.code" 2>/dev/null)') while the lock was held"
  screen_text | grep -q 'INTERNET ADDRESS : http://' || fail "$launcher: the first copy's form is gone"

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
  T kill-session -t e2e
done
echo "ok"
