# One Delete through the menus: both entries with the typed address go, the
# other stays; while the address is typed the data file is whole and no
# other file of the Delete is there, nor is one left after it.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
write_records "$WORK/run/orblex.003" "keep.example" "stays" "gone.example" "first copy" "gone.example" "second copy"
write_records "$WORK/expected" "keep.example" "stays"

run_orbilex
to_main_menu
to_category_menu 4 'WWW MENU'
keys 2 Enter
wait_for 'ENTER ADDRESS TO ERASE: http://'
[ "$(ls "$WORK/run")" = "orblex.003" ] || fail "files at the prompt: $(ls "$WORK/run")"
keys -l 'gone.example'
keys Enter
wait_for 'ADDRESS DELETED'
cmp -s "$WORK/run/orblex.003" "$WORK/expected" || fail "the data file does not hold just the other entry"
keys Space
wait_for 'WWW MENU'
[ "$(ls "$WORK/run")" = "orblex.003" ] || fail "files left: $(ls "$WORK/run")"
keys Escape
wait_for 'MAIN MENU'
exit_from_main_menu
echo "ok"
