# One Delete through the menus: both entries with the typed address go, the
# other stays, and the scratch file lives only while Delete runs.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
write_records "$WORK/run/orblex.003" "keep.example" "stays" "gone.example" "first copy" "gone.example" "second copy"
write_records "$WORK/expected" "keep.example" "stays"

run_orbilex
to_main_menu
to_category_menu 4 'WWW MENU'
keys 2 Enter
wait_for 'ENTER ADDRESS TO ERASE: http://'
[ -f "$WORK/run/ORBLEX.\$\$\$" ] || fail "no scratch file at the prompt"
keys -l 'gone.example'
keys Enter
wait_for 'ADDRESS DELETED'
cmp -s "$WORK/run/orblex.003" "$WORK/expected" || fail "the data file does not hold just the other entry"
keys Space
wait_for 'WWW MENU'
[ ! -e "$WORK/run/ORBLEX.\$\$\$" ] || fail "the scratch file is left behind"
keys Escape
wait_for 'MAIN MENU'
exit_from_main_menu
echo "ok"
