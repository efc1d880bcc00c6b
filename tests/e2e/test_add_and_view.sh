# Adds two WWW entries through the menus, lists them newest first, leaves
# the program and checks the data file's bytes.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run_orbilex
to_main_menu
to_category_menu 4 'WWW MENU'

add_entry() {
  keys 1 Enter
  wait_for 'INTERNET ADDRESS : http://'
  keys -l "$1"
  keys Enter
  keys -l "$2"
  keys Enter
  wait_for 'WWW MENU'
}
add_entry 'www.first.example' 'The first entry'
add_entry 'www.second.example/path' 'The second one, shown first'

keys 4 Enter
wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(screen_text)
grep -q 'WWW Database Address List' <<<"$listing" || fail "no WWW list title"
second=$(grep -nF 'ADDRESS: http://www.second.example/path' <<<"$listing" | cut -d: -f1)
first=$(grep -nF 'ADDRESS: http://www.first.example' <<<"$listing" | cut -d: -f1)
[ -n "$second" ] && [ -n "$first" ] || fail "an entry is missing from the list"
[ "$second" -lt "$first" ] || fail "the newest entry is not listed first"
grep -qF 'DESCRIPTION: The second one, shown first' <<<"$listing" || fail "a description is missing"
keys Escape
wait_for 'WWW MENU'
to_main_menu_from_category
exit_from_main_menu

# Two records of 142 bytes, newest first, the addresses as typed (without
# "http://").
expect_only_records "$WORK/run" orblex.003 \
  "www.second.example/path" "The second one, shown first" \
  "www.first.example" "The first entry"
echo "ok"
