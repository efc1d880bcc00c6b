# Two searches through the menus: the second, in another category, recalls
# the first one's text with Ctrl-F and finds its own entry; Esc leaves at
# the hit.
source "$(dirname "$0")/session.sh"

record "mail@example.com" "Mirror contact" > "$WORKDIR/orblex.000"
{
  record "mirror.example" "Mirror site"
  record "other.example" "mirror, lower case"
  record "last.example" "Mirror again"
} > "$WORKDIR/orblex.003"

start
wait_for "The Orbilex"
keys Enter
wait_for "[ MAIN MENU ]"
keys 1 Enter
wait_for "[ E-MAIL MENU ]"
keys 3 Enter
wait_for "ENTER DESCRIPTION STRING TO SEARCH FOR"
wait_for "(Case Sensitive)"
keys -l "Mirror"
keys Enter
wait_for "ADDRESS     : mail@example.com"
wait_for "Press ESC To Return To Menu..."
keys Space
wait_for "Finished."
keys Space
wait_for "[ E-MAIL MENU ]"
keys Escape
wait_for "[ MAIN MENU ]"

keys 4 Enter
wait_for "[ WWW MENU ]"
keys 3 Enter
wait_for "ENTER DESCRIPTION STRING TO SEARCH FOR"
keys C-f
wait_for ">> Mirror"
keys Enter
wait_for "WWW Database Search Results"
wait_for "ADDRESS     : http://mirror.example"
screen | grep -qF "other.example" && fail "a lower-case description was found"
keys Escape
wait_for "[ WWW MENU ]"
keys Escape
wait_for "[ MAIN MENU ]"
keys 5 Enter
wait_for "THANK YOU FOR USING THE ORBILEX!"
wait_exit 0
echo PASS
