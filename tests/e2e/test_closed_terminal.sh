# A copy run with SIGHUP ignored (as under nohup) waits for another copy's
# lock, held by an import whose file work strace holds back; its terminal
# closes meanwhile. It stops with 129 while the import still holds the
# lock, and touches no file: the import's entry and the old one are all the
# data file holds after. The second time it runs in a session of its own
# (started through setsid), so the closing sends it no signal at all: only
# the wait's own wake-up finds the terminal gone.
source "$(dirname "$0")/tmux_session.sh"
run=$WORK/run
printf 'trap "" HUP\n"$1"\necho $? >"$2"\n' >"$WORK/without_hangup.sh"
printf 'trap "" HUP\nsetsid -w "$1"\necho $? >"$2"\n' >"$WORK/own_session.sh"
printf 'http://www.imported.example\tImported meanwhile\n' >"$WORK/new.tsv"

for launcher in without_hangup own_session; do
  start_terminal
  rm -f "$WORK/second.code" "$WORK/import.code"
  write_records "$run/orblex.003" www.old.example "Stored before"

  # The import's first sync, of its journal, takes 6 s.
  (cd "$run" && setsid $(held_sync 1 6) "$ORBILEX" import "$WORK/new.tsv" 2>/dev/null; echo $? >"$WORK/import.code") &
  for _ in $(seq 200); do [ -f "$run/ORBLEX.IM\$" ] && break; sleep 0.05; done
  [ -f "$run/ORBLEX.IM\$" ] || fail "$launcher: the import's file work is not under way"

  keys "bash $WORK/$launcher.sh $ORBILEX $WORK/second.code" Enter
  to_main_menu
  to_category_menu 4 'WWW MENU'
  keys 1 Enter
  wait_for 'Working\.\.\.'
  T kill-session -t e2e

  for _ in $(seq 60); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
  [ "$(cat "$WORK/second.code" 2>/dev/null)" = 129 ] ||
    fail "$launcher: the copy without a terminal was still there (or ended with '$(cat "$WORK/second.code" 2>/dev/null)') while the lock was held"
  [ ! -s "$WORK/import.code" ] || fail "$launcher: the import was over before the copy stopped"

  for _ in $(seq 200); do [ -s "$WORK/import.code" ] && break; sleep 0.05; done
  [ "$(cat "$WORK/import.code" 2>/dev/null)" = 0 ] || fail "$launcher: the import ended with '$(cat "$WORK/import.code")'"
  expect_only_records "$run" orblex.003 \
    "www.imported.example" "Imported meanwhile" \
    "www.old.example" "Stored before"
done
echo "ok"
