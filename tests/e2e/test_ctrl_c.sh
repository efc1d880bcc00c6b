# The terminal's interrupt key stops the program like Ctrl-Break: "^C" at the
# cursor, exit code 255, no farewell, the terminal's modes restored.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run_orbilex
to_main_menu Enter
keys C-c
expect_exit_code 255
wait_for '\^C'
screen_text | grep -q 'THANK YOU' && fail "the farewell was shown"
screen_text | grep -q 'MAIN MENU' || fail "the last screen did not stay"
expect_modes_restored
echo "ok"
