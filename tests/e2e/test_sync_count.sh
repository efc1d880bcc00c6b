# The syncs and directory listings one Add and one Delete cost on a real
# run, counted by strace: a run that adds and deletes beside one that only
# goes through the menus, the difference being the operations' own. A
# crash-safe change needs at most 6 fsync or fdatasync calls and 2 listings
# of the directory.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
run=$WORK/run
entries=()
for i in $(seq 200); do entries+=("www.site$i.example" "Entry $i"); done

# Counts, from an strace log, the fsync and fdatasync calls and the
# listings (each ends with a getdents64 that returns 0).
count() { grep -cE "^[0-9]+ +$1\(" "$2" || true; }
listings() { grep -cE '^[0-9]+ +getdents64\(.*\) = 0$' "$1" || true; }

# One run of the program under strace; each argument after the log is a
# step in the WWW menu, a command of keys that ends back in that menu.
traced_run() {
  local log=$1
  shift
  write_records "$run/orblex.003" "${entries[@]}"
  LAUNCHER=$(traced "$log" fsync,fdatasync,getdents64) run_orbilex
  to_main_menu
  to_category_menu 4 'WWW MENU'
  for step in "$@"; do
    eval "$step"
    wait_for 'WWW MENU'
  done
  to_main_menu_from_category
  keys 5 Enter
  expect_exit_code 0
}

traced_run "$WORK/menus.log"
traced_run "$WORK/add.log" "keys 1 Enter; keys -l www.new.example; keys Enter; keys -l 'New one'; keys Enter"
[ "$(stat -c %s "$run/orblex.003")" = $((201 * 142)) ] || fail "the Add did not store its entry"
traced_run "$WORK/delete.log" "keys 2 Enter; keys -l www.site7.example; keys Enter; wait_for 'ADDRESS DELETED'; keys Space"
[ "$(stat -c %s "$run/orblex.003")" = $((199 * 142)) ] || fail "the Delete did not delete its entry"

for operation in add delete; do
  syncs=$(( $(count fsync "$WORK/$operation.log") + $(count fdatasync "$WORK/$operation.log") -
            $(count fsync "$WORK/menus.log") - $(count fdatasync "$WORK/menus.log") ))
  lists=$(( $(listings "$WORK/$operation.log") - $(listings "$WORK/menus.log") ))
  echo "$operation: $syncs syncs, $lists listings"
  [ "$syncs" -le 6 ] || fail "$operation made $syncs syncs"
  [ "$lists" -le 2 ] || fail "$operation listed the directory $lists times"
done
[ "$(ls "$run")" = "orblex.003" ] || fail "files left: $(ls "$run")"
echo "ok"
