# The limits a user sets with ulimit end the program in order: a write past
# the file size limit stops it as a full disk (101) instead of SIGXFSZ
# killing it, and the CPU time limit's SIGXCPU stops it with 152; either way
# the terminal gets its own modes back.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run=$WORK/run
# Eight entries, 1136 bytes: more than the 1024 bytes that "ulimit -f 1" allows.
entries=()
for i in 1 2 3 4 5 6 7 8; do entries+=("www.site$i.example" "Entry $i"); done
write_records "$run/orblex.003" "${entries[@]}"
cp "$run/orblex.003" "$WORK/orblex.003.before"

run_orbilex "ulimit -f 1"
to_main_menu
to_category_menu 4 'WWW MENU'
keys 1 Enter
wait_for 'INTERNET ADDRESS : http://'
keys -l 'www.new.example'
keys Enter Enter  # the new data file, with the entries, passes the limit
expect_exit_code 101 "at the file size limit"
# The line is written where the cursor stood, after "Working...", and wraps.
screen_text | tr -d '\n' | grep -qE 'Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.' || fail "no runtime error line"
expect_modes_restored
cmp -s "$run/orblex.003" "$WORK/orblex.003.before" || fail "the data file changed"

# Without the limit the next start finishes the Add it stopped.
keys clear Enter
run_orbilex
wait_for 'ENTRIES RESTORED AFTER A STOP'
keys Space
wait_for 'By Pellworth'
[ "$(ls "$run")" = "orblex.003" ] || fail "files left: $(ls "$run")"
[ "$(stat -c %s "$run/orblex.003")" = 1278 ] || fail "the Add was not finished"
cp "$run/orblex.003" "$WORK/orblex.003.before"
pid=$(orbilex_pid)
kill -XCPU "$pid"
expect_exit_code 152 "after SIGXCPU"
expect_modes_restored
cmp -s "$run/orblex.003" "$WORK/orblex.003.before" || fail "the data file changed"
echo "ok"
