# Two copies of the program in one directory change one category at once:
# while the first shows its Add form, the second shows its own at once,
# stores its entry, lists the category and deletes the old entry; the
# first then puts its entry in front of the category as it stands, and in
# the end nothing either copy did is lost.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
TARGET=second start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.old.example "Stored before"

run_orbilex
to_www_menu
TARGET=second keys "$ORBILEX; echo \$? >$WORK/second.code" Enter
TARGET=second to_www_menu

keys 1 Enter
wait_for 'INTERNET ADDRESS : http://'
keys -l 'www.first'
# The second copy's form comes at once (within 2 s), with no wait.
TARGET=second keys 1 Enter
TARGET=second wait_for 'INTERNET ADDRESS : http://'
TARGET=second keys -l 'www.second.example'
TARGET=second keys Enter
TARGET=second keys -l 'Added by the second copy'
TARGET=second keys Enter
TARGET=second wait_for 'WWW MENU'
TARGET=second keys 4 Enter
TARGET=second wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(TARGET=second screen_text)
grep -qF 'ADDRESS: http://www.second.example' <<<"$listing" || TARGET=second fail "its own entry is not listed"
grep -qF 'ADDRESS: http://www.old.example' <<<"$listing" || TARGET=second fail "the old entry is not listed"
TARGET=second keys Escape
TARGET=second wait_for 'WWW MENU'
TARGET=second keys 2 Enter
TARGET=second wait_for 'ENTER ADDRESS TO ERASE: http://'
TARGET=second keys -l 'www.old.example'
TARGET=second keys Enter
TARGET=second wait_for 'ADDRESS DELETED'
TARGET=second keys Space
TARGET=second wait_for 'WWW MENU'
screen_text | grep -q 'INTERNET ADDRESS : http://www.first' || fail "the first copy's form is gone"

keys -l '.example'
keys Enter
keys -l 'Added by the first copy'
keys Enter
wait_for 'WWW MENU'

# The first copy lists both, newest first.
keys 4 Enter
wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(screen_text)
first=$(grep -nF 'ADDRESS: http://www.first.example' <<<"$listing" | cut -d: -f1)
second=$(grep -nF 'ADDRESS: http://www.second.example' <<<"$listing" | cut -d: -f1)
[ -n "$first" ] && [ -n "$second" ] || fail "an entry is missing from the list"
[ "$first" -lt "$second" ] || fail "the entries are out of order"
grep -qF 'www.old.example' <<<"$listing" && fail "the deleted entry is listed"

keys Escape
wait_for 'WWW MENU'
to_main_menu_from_category
keys 5 Enter
[ "$(exit_code)" = 0 ] || fail "the first copy ended with $(cat "$WORK/exit.code")"
TARGET=second keys 6 Enter
TARGET=second wait_for 'MAIN MENU'
TARGET=second keys 5 Enter
for _ in $(seq 200); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/second.code" 2>/dev/null)" = 0 ] || fail "the second copy ended with $(cat "$WORK/second.code")"

expect_only_records "$run" orblex.003 \
  "www.first.example" "Added by the first copy" \
  "www.second.example" "Added by the second copy"
echo "ok"
