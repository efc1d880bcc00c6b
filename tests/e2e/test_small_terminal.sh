# A terminal smaller than 80x25 gets a notice instead of the screen; keys
# typed meanwhile are dropped; enlarged, it shows the screen, which works.
source "$(dirname "$0")/tmux_session.sh"
start_terminal 60 20
run_orbilex
wait_for 'at least 80 columns and 25 rows'
wait_for '60 columns and 20 rows'
keys Enter                      # dropped: the title stays once it is visible
sleep 0.2
T resize-window -t e2e -x 80 -y 25
wait_for 'The Orbilex'
sleep 0.2
screen_text | grep -q 'MAIN MENU' && fail "a key typed while the notice showed was acted on"
keys Enter
wait_for 'MAIN MENU'
T resize-window -t e2e -x 70 -y 25
wait_for '70 columns and 25 rows'
T resize-window -t e2e -x 100 -y 30
wait_for 'MAIN MENU'
[ "$(pointer_row)" = 8 ] || fail "the menu came back without its pointer"
keys 5 Enter
expect_exit_code 0
expect_modes_restored
echo "ok"
