# The arrow keys move the menu pointer, in its colours (yellow on the box's
# magenta), wrapping at both ends; Esc arrives alone after its short wait.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run_orbilex
to_main_menu Enter
wait_for '► 1\. E-Mail'
[ "$(pointer_row)" = 8 ] || fail "pointer on row $(pointer_row), not 8"
keys Down
wait_for '► 2\. FTP'
[ "$(pointer_row)" = 10 ] || fail "pointer on rows $(pointer_row) after Down"
# The pointer in yellow on magenta: the terminal's colours 93 and 45.
[ "$(pointer_colours 10)" = "93 45" ] || fail "pointer colours $(pointer_colours 10), not yellow on magenta"
keys Up Up
wait_for '► 5\. Exit'
[ "$(pointer_row)" = 16 ] || fail "Up from item 1 did not wrap to item 5"
keys Right
wait_for '► 1\. E-Mail'
keys Down Down Down Enter
wait_for 'WWW MENU'
[ "$(pointer_row)" = 8 ] || fail "the category menu did not start on item 1"
[ "$(pointer_colours 8)" = "93 41" ] || fail "pointer colours $(pointer_colours 8), not yellow on red"
keys Left
wait_for '► 6\. Exit To Main Menu'
keys Escape
wait_for 'MAIN MENU'
keys 5 Enter
expect_exit_code 0
echo "ok"
