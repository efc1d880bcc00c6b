# Title, main menu, a category menu and back, then Exit: the farewell screen
# stays, the prompt follows on row 15, exit code 0, the terminal as it was.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run_orbilex
wait_for 'The Orbilex'
[ "$(cursor_visible)" = 0 ] || fail "the cursor shows on the title screen"
screen_text | grep -q '1\.5' || fail "no version 1.5 on the title"
keys Space
wait_for 'MAIN MENU'
to_category_menu 2 'FTP SITE MENU'
keys Escape
wait_for 'MAIN MENU'
keys 5 Enter
expect_exit_code 0
wait_for 'THANK YOU FOR USING THE ORBILEX!'
row_text 15 | grep -q '^\$' || fail "the prompt is not on row 15: '$(row_text 15)'"
[ "$(cursor)" = "2,14" ] || fail "the cursor is at $(cursor), not after the prompt on row 15"
expect_modes_restored
# The farewell is drawn in the terminal's own screen, not an alternate one.
screen_text | sed -n 2p | grep -q 'THANK YOU' || fail "the farewell is not on row 2"
[ -z "$(ls -A "$WORK/run")" ] || fail "files were left: $(ls -A "$WORK/run")"
echo "ok"
