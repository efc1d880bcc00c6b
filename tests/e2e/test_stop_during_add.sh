# The program is stopped while the Add form is shown: by Ctrl-C, and then by
# kill -9. Every entry is in the data file meanwhile and nothing else of the
# Add is on disk, so the next start has nothing to put back, and View lists
# every old entry, without the half-typed one.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.one.example "The first" www.two.example "The second"
write_records "$run/orblex.000" someone@mail.example "Another category"
cp "$run/orblex.003" "$WORK/www.before"
cp "$run/orblex.000" "$WORK/email.before"

open_add_form() {
  run_orbilex
  to_main_menu
  to_category_menu 4 'WWW MENU'
  keys 1 Enter
  wait_for 'INTERNET ADDRESS : http://'
  keys -l 'www.half.typed'
  wait_for 'http://www.half.typed'
}

expect_files_as_before() {
  cmp -s "$run/orblex.003" "$WORK/www.before" || fail "the data file changed while the form was shown"
  [ "$(ls "$run" | sort | tr '\n' ' ')" = "orblex.000 orblex.003 " ] || fail "files after the stop: $(ls "$run")"
}

restart_and_view() {
  run_orbilex
  to_main_menu
  to_category_menu 4 'WWW MENU'
  keys 4 Enter
  wait_for 'Press ESC To Return To Menu\.\.\.'
  local listing first second
  listing=$(screen_text)
  first=$(grep -nF 'ADDRESS: http://www.one.example' <<<"$listing" | cut -d: -f1)
  second=$(grep -nF 'ADDRESS: http://www.two.example' <<<"$listing" | cut -d: -f1)
  [ -n "$first" ] && [ -n "$second" ] || fail "an old entry is missing from the list"
  [ "$first" -lt "$second" ] || fail "the old entries are out of order"
  grep -qF 'www.half.typed' <<<"$listing" && fail "the half-typed entry was stored"
  keys Escape
  wait_for 'WWW MENU'
  to_main_menu_from_category
  keys 5 Enter
  expect_exit_code 0 "after the restart"
  cmp -s "$run/orblex.003" "$WORK/www.before" || fail "the WWW data file is not as before"
  cmp -s "$run/orblex.000" "$WORK/email.before" || fail "the E-Mail data file changed"
  [ "$(ls "$run" | sort | tr '\n' ' ')" = "orblex.000 orblex.003 " ] || fail "files left: $(ls "$run")"
}

open_add_form
keys C-c
expect_exit_code 255 "after Ctrl-C"
expect_files_as_before
restart_and_view

open_add_form
kill -9 "$(orbilex_pid)"
expect_exit_code 137 "after kill -9"
expect_files_as_before
# A killed program cannot give the terminal back; the shell's user would.
keys 'stty sane' Enter
restart_and_view
echo "ok"
