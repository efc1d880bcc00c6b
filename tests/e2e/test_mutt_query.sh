# mutt (scripts/setup installs it) asks the program for addresses through
# its query_command: the query menu lists every E-Mail entry that matches,
# with its name, and the first line shows as the message; a query without
# match shows that line too. The query_command is the one the README gives,
# -C ~/addresses, and mutt runs in another directory.
source "$(dirname "$0")/tmux_session.sh"
run=$WORK/addresses
mkdir -p "$run" "$WORK/elsewhere"
printf 'ann@example.org\tAnn \xc3\x84rger\nmailto:bob@example.org\tBob Builder\nhttp://www.example.org/\tNot mail\n' |
  "$ORBILEX" -C "$run" import - 2>/dev/null || fail "the import failed"
: >"$WORK/mbox"
cat >"$WORK/muttrc" <<RC
set query_command = "$ORBILEX -C ~/addresses query %s"
set mbox_type = mbox
set spoolfile = $WORK/mbox
set folder = $WORK
set charset = utf-8
RC
printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$WORK/tmux.conf"
T new-session -d -s "$TARGET" -x 80 -y 25 -c "$WORK/elsewhere" \
  "env -i PATH=/usr/bin:/bin HOME=$WORK TERM=tmux-256color LANG=C.UTF-8 mutt -n -F $WORK/muttrc -f $WORK/mbox"
wait_for 'q:Quit'

keys Q
wait_for '^Query:'
keys -l 'äRGER'
keys Enter
wait_for 'Mutt: Query'
wait_for '^ +1 +ann@example\.org +Ann Ärger *$'
screen_text | grep -q 'Bob Builder' && fail "a name that does not match is listed"
screen_text | grep -q '^Orbilex: 1 entry *$' || fail "the first line is not shown"

# The query menu's new query begins with the last text: Ctrl-U clears it.
keys Q
wait_for '^Query:'
keys C-u
keys -l 'example.org'
keys Enter
wait_for '^ +2 +bob@example\.org +Bob Builder *$'
wait_for '^ +1 +ann@example\.org +Ann Ärger *$'
screen_text | grep -q 'www.example.org' && fail "a WWW entry is listed"

keys Q
wait_for '^Query:'
keys C-u
keys -l 'nobody'
keys Enter
wait_for 'Orbilex: no E-Mail entry matches'
echo "ok"
