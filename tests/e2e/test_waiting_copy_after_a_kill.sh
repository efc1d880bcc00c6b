# A copy is killed while its import stores the entries (the sync of the new
# data file held by strace, the import's journal already on disk); another
# copy, waiting for the lock to view that category, goes on once the first
# is gone, finishes the import first, says so, and lists the new entry in
# front of the old ones.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run=$WORK/run
write_records "$run/orblex.003" www.one.example "The first" www.two.example "The second"
printf 'http://www.new.example\tThe new one\n' >"$WORK/new.tsv"

# The import's syncs: its journal, the directory, then the new data file.
(cd "$run" && exec setsid $(held_sync 3 60) "$ORBILEX" import "$WORK/new.tsv") 2>/dev/null &
holder=$!
for _ in $(seq 200); do [ -f "$run/ORBLEX.NEW" ] && break; sleep 0.05; done
[ -f "$run/ORBLEX.IMP" ] && [ -f "$run/ORBLEX.NEW" ] || fail "the import's file work is not under way: $(ls "$run")"

run_orbilex
to_www_menu
keys 4 Enter
wait_for 'Working\.\.\.'
kill -9 "$(pgrep -P "$holder")" "$holder"
wait "$holder" || true

wait_for 'ENTRIES RESTORED AFTER A STOP'
keys Space
wait_for 'Press ESC To Return To Menu\.\.\.'
listing=$(screen_text)
grep -qF 'ADDRESS: http://www.new.example' <<<"$listing" || fail "the new entry is not listed"
grep -qF 'ADDRESS: http://www.one.example' <<<"$listing" || fail "the first entry is not listed"
grep -qF 'ADDRESS: http://www.two.example' <<<"$listing" || fail "the second entry is not listed"
keys Escape
wait_for 'WWW MENU'
to_main_menu_from_category
exit_from_main_menu

expect_only_records "$run" orblex.003 www.new.example "The new one" www.one.example "The first" \
  www.two.example "The second"
echo "ok"
