# Ctrl-Z suspends with the terminal's own modes back and redraws on resume;
# SIGTERM and SIGHUP end the program without a farewell, exit codes 143 and
# 129, the terminal restored.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run_orbilex
to_main_menu Enter
keys C-z
wait_for 'Stopped'
keys "stty -g >$WORK/modes.suspended" Enter
for _ in $(seq 100); do [ -s "$WORK/modes.suspended" ] && break; sleep 0.05; done
cmp -s "$WORK/modes.before" "$WORK/modes.suspended" || fail "modes while suspended differ"
keys clear Enter
wait_gone 'Stopped'
keys fg Enter
wait_for 'MAIN MENU'
keys Down
wait_for '► 2\. FTP'

pid=$(orbilex_pid)
kill -TERM "$pid"
expect_exit_code 143 "after SIGTERM"
screen_text | grep -q '\^C' && fail "SIGTERM wrote ^C"
screen_text | grep -q 'THANK YOU' && fail "SIGTERM showed the farewell"
expect_modes_restored

run_orbilex
wait_for 'The Orbilex'
pid=$(orbilex_pid)
kill -HUP "$pid"
expect_exit_code 129 "after SIGHUP"
expect_modes_restored
echo "ok"
