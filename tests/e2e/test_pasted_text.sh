# Text pasted into the terminal (bracketed paste) is text, never keys: the
# menus pass over it, a field takes it as typed with its line ends dropped
# and cut at the field's limit. Typed pictures of control codes (a note, a
# left arrow) are refused, and the field stays in step. A paste whose end
# never comes ends after a second of quiet.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
paste() {
  T set-buffer -b pasted -- "$1"
  T paste-buffer -p -b pasted -t "$TARGET"
}

run_orbilex
to_main_menu
paste $'4\n'
to_category_menu 4 'WWW MENU'
# Pasted, "2" and a line end would run Delete; typed, "3" moves the pointer.
paste $'2\n'
keys 3
wait_for '► 3\. Search'
keys 1 Enter
wait_for 'INTERNET ADDRESS : http://'

# Two lines pasted into the address: one text; then a typed left arrow,
# which is no Esc.
paste $'www.pasted.example\n/more\n'
keys -l '←'
wait_for 'http://www\.pasted\.example/more'
keys Enter
# The description: typed text, a typed note (no Enter), then a paste longer
# than the 55 characters left over.
keys -l 'Note♪ '
paste "$(printf 'd%.0s' $(seq 60))"$'\n'
keys Enter
wait_for 'WWW MENU'
to_main_menu_from_category
# A paste whose end mark never comes: a second of quiet ends it, and the
# keys typed then act.
keys -l $'\e[200~4'
sleep 1.3
exit_from_main_menu
expect_only_records "$WORK/run" orblex.003 \
  "www.pasted.example/more" "Note $(printf 'd%.0s' $(seq 50))"
echo "ok"
