# Two searches through the menus: the second, in another category, recalls
# the first one's text with Ctrl-F and finds its own entry, letter case
# counting; Esc at the hit leaves at once.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
write_records "$WORK/run/orblex.000" "mail@example.com" "Mirror contact"
write_records "$WORK/run/orblex.003" "mirror.example" "Mirror site" "other.example" "mirror, lower case"

run_orbilex
to_main_menu
to_category_menu 1 'E-MAIL MENU'
keys 3 Enter
wait_for 'ENTER DESCRIPTION STRING TO SEARCH FOR +\(Case Sensitive\)'
keys -l 'Mirror'
keys Enter
wait_for 'ADDRESS     : mail@example\.com'
wait_for 'Press ESC To Return To Menu\.\.\.'
keys Space
wait_for 'Finished\.'
keys Space
wait_for 'E-MAIL MENU'
keys Escape
wait_for 'MAIN MENU'

to_category_menu 4 'WWW MENU'
keys 3 Enter
wait_for 'ENTER DESCRIPTION STRING TO SEARCH FOR'
keys C-f
wait_for '>> Mirror'
keys Enter
wait_for 'WWW Database Search Results'
wait_for 'ADDRESS     : http://mirror\.example'
screen_text | grep -qF 'other.example' && fail "a description in another letter case was found"
keys Escape
wait_for 'WWW MENU'
keys Escape
wait_for 'MAIN MENU'
exit_from_main_menu
echo "ok"
