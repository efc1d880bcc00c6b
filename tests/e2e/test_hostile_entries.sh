# Stored entries full of the terminal's own control sequences (a new window
# title, switching screens, a full reset, showing the cursor, mouse
# reporting) are shown as characters: the terminal's state does not change
# while they are listed.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run=$WORK/run
title_before=$(T display-message -p -t "$TARGET" '#{pane_title}')
write_records "$run/orblex.003" \
  $'www.one.example\e]2;CHANGED\a' $'\e[?1049h\e[2J\ec\e[?25h' \
  $'\e[31m\e[8m' $'tail\e[6n\e[?1000h'
run_orbilex
to_main_menu
to_category_menu 4 'WWW MENU'
keys 4 Enter
wait_for 'Press ESC To Return To Menu\.\.\.'
screen_text | grep -qF 'WWW Database Address List' || fail "the list screen is gone"
screen_text | grep -qF 'ADDRESS: http://www.one.example' || fail "the first entry is not shown"
screen_text | grep -qF 'tail' || fail "the second entry is not shown"
[ "$(T display-message -p -t "$TARGET" '#{pane_title}')" = "$title_before" ] || fail "the window title changed"
[ "$(T display-message -p -t "$TARGET" '#{alternate_on}')" = 0 ] || fail "an entry switched screens"
[ "$(T display-message -p -t "$TARGET" '#{mouse_any_flag}')" = 0 ] || fail "an entry turned mouse reporting on"
[ "$(cursor_visible)" = 0 ] || fail "an entry made the cursor visible"
keys Escape
wait_for 'WWW MENU'
to_main_menu_from_category
exit_from_main_menu
echo "ok"
