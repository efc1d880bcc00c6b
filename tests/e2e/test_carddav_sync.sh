# The E-Mail address book in step with a CardDAV server through a vdir, as
# the README sets it up: a Radicale server of the test's own, vdirsyncer's
# pair, khard's address book and the cron line's round, each taken from the
# README as it stands (only the server's URL changed). Shows each kind of
# change carried each way: an entry imported or added in the book reaches
# the server, a card put on the server reaches the book, a card changed and
# a card removed on the server, an entry replaced and entries deleted in
# the full-screen program, a card changed on both sides; khard lists what
# the book holds, and a contact it makes reaches the book. Skipped (exit 77)
# only where one of the tools is missing.
source "$(dirname "$0")/tmux_session.sh"
source "$(dirname "$0")/carddav_server.sh"
README="$(dirname "$0")/../../README.md"

for tool in radicale vdirsyncer khard curl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done
trap 'stop_server; cleanup' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What the last round said, with the screen, on a failure.
fail() {
  echo "FAIL: $*" >&2
  [ -s "$WORK/round.log" ] && { echo "--- the last round said:" >&2; cat "$WORK/round.log" >&2; }
  [ -s "$WORK/radicale/log" ] && { echo "--- radicale said:" >&2; tail -20 "$WORK/radicale/log" >&2; }
  echo "--- screen:" >&2
  T capture-pane -p -t "$TARGET" >&2 2>/dev/null || true
  exit 1
}

# A user's home of the test's own: the tools read their settings there, the
# program is on the PATH as `orbilex`, and `pass` stands for the password
# manager (the server takes any password).
export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_DATA_HOME=$WORK/.local/share LC_ALL=C.UTF-8
export PATH=$WORK/bin:/usr/bin:/bin NO_PROXY=127.0.0.1
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
mkdir -p "$WORK/bin" "$WORK/addresses" "$WORK/.contacts/orbilex" "$XDG_CONFIG_HOME/vdirsyncer" "$XDG_CONFIG_HOME/khard"
ln -s "$ORBILEX" "$WORK/bin/orbilex"
printf '#!/bin/sh\necho unused\n' >"$WORK/bin/pass"
chmod +x "$WORK/bin/pass"
BOOKS=$WORK/addresses
VDIR=$WORK/.contacts/orbilex

# The indented block that follows the README's line ending in "`NAME`:",
# without its indent.
readme_block() {
  awk -v name="\`$1\`:" '
    started && /^    / { print substr($0, 5); next }
    started && /^$/ { print; next }
    started { exit }
    length($0) >= length(name) && substr($0, length($0) - length(name) + 1) == name { found = 1; next }
    found && /^    / { started = 1; print substr($0, 5) }
  ' "$README"
}

start_server
readme_block '~/.config/vdirsyncer/config' | sed "s|https://dav.example.org/$SERVER_USER/contacts/|$SERVER_BOOK|" \
  >"$XDG_CONFIG_HOME/vdirsyncer/config"
grep -qF "url = \"$SERVER_BOOK\"" "$XDG_CONFIG_HOME/vdirsyncer/config" || fail "the README has no vdirsyncer pair to use"
readme_block '~/.config/khard/khard.conf' >"$XDG_CONFIG_HOME/khard/khard.conf"
grep -qF 'path = ~/.contacts/orbilex/' "$XDG_CONFIG_HOME/khard/khard.conf" || fail "the README has no khard setting to use"
ROUND=$(readme_block 'crontab -e' | awk 'NF && !done { print; done = 1 }' | cut -d' ' -f6-)
[ "$ROUND" = 'vdirsyncer sync && orbilex -C ~/addresses sync ~/.contacts/orbilex && vdirsyncer sync' ] ||
  fail "the README's cron line runs: $ROUND"
vdirsyncer discover </dev/null >"$WORK/round.log" 2>&1 || fail "vdirsyncer discover failed"

# The cron line's command, as cron runs it; all it says goes to round.log.
round() { sh -c "$ROUND" </dev/null >"$WORK/round.log" 2>&1 || fail "the round failed (exit status $?)"; }
said() { grep -qF -- "$1" "$WORK/round.log" || fail "the round did not say: $1"; }

# The E-Mail entries of the book, "address TAB description" a line, sorted.
book() { orbilex -C "$BOOKS" export email | sort; }
expect_book() {
  local expected
  expected=$(printf '%s\n' "$@" | sort)
  [ "$(book)" = "$expected" ] || fail "the book holds $(book | tr '\t\n' '|;'), not $(tr '\t\n' '|;' <<<"$expected")"
}
# The server's cards, their EMAIL and FN lines, sorted.
server_lines() { server_cards | grep -E '^(EMAIL|FN)[;:]' | sed -E 's/^(EMAIL|FN)[^:]*:/\1:/' | sort; }
expect_on_server() { server_lines | grep -xF -- "$1" >/dev/null || fail "the server lacks $1: $(server_lines | tr '\n' ';')"; }
expect_not_on_server() { ! server_lines | grep -xF -- "$1" >/dev/null || fail "the server still holds $1"; }
khard_lists() { khard email --parsable </dev/null 2>/dev/null | grep -F -- "$1" >/dev/null || fail "khard does not list $1"; }

# The full-screen program, started in the address books' directory:
# in_email_menu runs the steps given in its E-Mail menu, and leaves;
# delete_entry deletes every entry of the address, add_entry adds one.
start_terminal
keys "cd ~/addresses" Enter
in_email_menu() {
  run_orbilex
  to_main_menu
  to_category_menu 1 'E-MAIL MENU'
  "$@"
  to_main_menu_from_category
  exit_from_main_menu
}
delete_entry() {
  keys 2 Enter
  wait_for 'ENTER ADDRESS TO ERASE'
  keys -l "$1"
  keys Enter
  wait_for 'ADDRESS DELETED'
  keys Space
  wait_for 'E-MAIL MENU'
}
add_entry() {
  keys 1 Enter
  wait_for 'INTERNET ADDRESS :'
  keys -l "$1"
  keys Enter
  keys -l "$2"
  keys Enter
  wait_for 'E-MAIL MENU'
}

# 1. Entries imported into the book reach the server, a card each, and the
# vdir's cards are named after their UIDs, as khard reads them.
printf 'ann@example.org\tAnn Archer\nbob@example.org\tBob Builder\n' | orbilex -C "$BOOKS" import - 2>/dev/null ||
  fail "the import failed"
round
for line in EMAIL:ann@example.org 'FN:Ann Archer' EMAIL:bob@example.org 'FN:Bob Builder'; do expect_on_server "$line"; done
[ "$(server_hrefs | wc -l)" = 2 ] || fail "the server holds $(server_hrefs | wc -l) cards, not 2"
for card in "$VDIR"/*.vcf; do
  uid=$(tr -d '\r' <"$card" | sed -n 's/^UID://p')
  case $uid in "$(basename "$card" .vcf)" | "urn:uuid:$(basename "$card" .vcf)") ;; *) fail "$card is not named after its UID $uid" ;; esac
done
khard_lists $'ann@example.org\tAnn Archer'
khard_lists $'bob@example.org\tBob Builder'

# 2. A card put on the server (with a telephone number, a note and a folded
# line the book has no place for) reaches the book.
carol_card() {
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carol-chen\r\nN:Chen;Carol;;;\r\nFN:Carol Chen\r\n'
  printf 'EMAIL;TYPE=INTERNET:%s\r\nTEL;TYPE=CELL:+49 30 1234567\r\n' "$1"
  printf 'NOTE:Met at the conference in the spring\\, about the address book sync\r\n  and its cards\r\nEND:VCARD\r\n'
}
carol_card carol@example.org | put_card carol-chen.vcf
round
said "orbilex: sync: added carol@example.org from carol-chen.vcf"
expect_book $'ann@example.org\tAnn Archer' $'bob@example.org\tBob Builder' $'carol@example.org\tCarol Chen'
orbilex -C "$BOOKS" query carol | grep -xF $'carol@example.org\tCarol Chen\t' >/dev/null || fail "the query does not find Carol"

# 3. The card changed on the server: the book has the new address instead.
carol_card carol@work.example | put_card carol-chen.vcf
round
expect_book $'ann@example.org\tAnn Archer' $'bob@example.org\tBob Builder' $'carol@work.example\tCarol Chen'

# 4. An entry replaced in the book (deleted, and added anew with another
# description): its card leaves the server, the new one comes.
in_email_menu eval 'delete_entry bob@example.org; add_entry bob@example.org "Robert Builder"'
round
expect_on_server 'FN:Robert Builder'
expect_not_on_server 'FN:Bob Builder'
khard_lists $'bob@example.org\tRobert Builder'

# 5. A card removed from the server: its entry leaves the book.
delete_card "$(server_href_of EMAIL:ann@example.org)"
round
expect_book $'bob@example.org\tRobert Builder' $'carol@work.example\tCarol Chen'
if orbilex -C "$BOOKS" query ann >/dev/null 2>&1; then fail "the query still finds Ann"; fi

# 6. An entry deleted in the book: its address leaves the card, which is kept
# with every other line as it was, for the telephone number and the note.
carol=$(grep -lF carol@work.example "$VDIR"/*.vcf) || fail "the vdir has no card of Carol"
cp "$carol" "$WORK/carol.before"
in_email_menu delete_entry carol@work.example
round
expect_book $'bob@example.org\tRobert Builder'
expect_not_on_server EMAIL:carol@work.example
server_cards | grep -F 'TEL;TYPE=CELL:+49 30 1234567' >/dev/null || fail "Carol's card left the server"
grep -vF carol@work.example "$WORK/carol.before" | cmp -s - "$carol" ||
  fail "Carol's card is not kept byte for byte without its address: $(cat -A "$carol")"

# 7. Both sides changed one card between two rounds: the entry deleted in
# the book, a telephone number added to its card on the server. The change
# beats the deletion: the card's entry is in the book again.
robert=$(server_href_of 'FN:Robert Builder')
with_line() { dav "${SERVER_ROOT%/}$1" | tr -d '\r' | sed "/^END:VCARD/i $2" | put_card "$(basename "$1")"; }
in_email_menu delete_entry bob@example.org
with_line "$robert" 'TEL:+49 30 7654321'
round
said "orbilex: sync: added bob@example.org from"
expect_book $'bob@example.org\tRobert Builder'
expect_on_server EMAIL:bob@example.org

# 8. The same, but the server's change comes while the book's deletion is on
# its way to it: vdirsyncer finds the card changed on both sides, the
# server's version wins (the pair's conflict_resolution), and the next round
# takes it as a change of the card, which again beats the deletion.
in_email_menu delete_entry bob@example.org
{ vdirsyncer sync && orbilex -C "$BOOKS" sync "$VDIR"; } </dev/null >"$WORK/round.log" 2>&1 || fail "the half round failed"
expect_book
with_line "$robert" 'NOTE:Call before noon'
round
expect_book $'bob@example.org\tRobert Builder'
server_cards | grep -xF 'NOTE:Call before noon' >/dev/null || fail "the server's change was lost"
expect_on_server EMAIL:bob@example.org

# 9. A contact made with khard (from its template, no editor) is a card in
# the vdir: the round puts its entry into the book and its card on the
# server.
printf 'First name : Dora\nLast name : Diaz\nEmail :\n    home : dora@example.org\n' >"$WORK/dora.yaml"
khard new -a orbilex -i "$WORK/dora.yaml" </dev/null >/dev/null 2>&1 || fail "khard made no contact"
round
expect_book $'bob@example.org\tRobert Builder' $'dora@example.org\tDora Diaz'
expect_on_server EMAIL:dora@example.org

# 10. In step: another round changes nothing and says only its counts; the
# syncs left nothing behind but their memory, ORBLEX.SYN, beside the book.
[ "$(ls -A "$BOOKS" | tr '\n' ' ')" = "ORBLEX.SYN orblex.000 " ] || fail "the books' folder holds: $(ls -A "$BOOKS")"
[ -z "$(ls -A "$VDIR" | grep -v '\.vcf$')" ] || fail "the vdir holds: $(ls -A "$VDIR")"
cp -r "$VDIR" "$WORK/vdir.before"
round
diff -r "$WORK/vdir.before" "$VDIR" >/dev/null || fail "a round in step changed the vdir"
orbilex -C "$BOOKS" sync "$VDIR" 2>"$WORK/sync.log" || fail "a sync in step ended with exit status $?"
[ "$(wc -l <"$WORK/sync.log")" = 1 ] || fail "a sync in step said: $(cat "$WORK/sync.log")"
echo "ok"
