# One Delete through the menus: both entries with the typed address go, the
# other stays, the scratch file lives only while Delete runs.
source "$(dirname "$0")/session.sh"

{
  record "keep.example" "stays"
  record "gone.example" "first copy"
  record "gone.example" "second copy"
} > "$WORKDIR/orblex.003"
record "keep.example" "stays" > "$WORKDIR/expected"

start
wait_for "The Orbilex"
keys Enter
wait_for "[ MAIN MENU ]"
keys 4 Enter
wait_for "[ WWW MENU ]"
keys 2 Enter
wait_for "ENTER ADDRESS TO ERASE: http://"
[[ -f "$WORKDIR/ORBLEX.\$\$\$" ]] || fail "no scratch file at the prompt"
keys -l "gone.example"
keys Enter
wait_for "ADDRESS DELETED"
[[ "$(hex "$WORKDIR/orblex.003")" == "$(hex "$WORKDIR/expected")" ]] || fail "wrong entries kept"
keys Space
wait_for "[ WWW MENU ]"
[[ ! -e "$WORKDIR/ORBLEX.\$\$\$" ]] || fail "scratch file left behind"
keys Escape
wait_for "[ MAIN MENU ]"
keys 5 Enter
wait_for "THANK YOU FOR USING THE ORBILEX!"
wait_exit 0
echo PASS
