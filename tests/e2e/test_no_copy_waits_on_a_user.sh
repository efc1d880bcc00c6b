# No copy waits on another copy's user. While the first copy, on a WWW
# category of 2,000 entries, waits in its Add form (either field), its
# Delete field, a message, a View page or a Search hit, export, query and an
# import from the shell beside it end within 2 s with their usual exit
# codes, and export lists every entry; in two of those situations a second
# full-screen copy lists the category and adds an entry, also within 2 s.
# The first copy then finishes what it was doing, and an Add puts its entry
# in front of what was stored while its form was shown. Last, a View that
# pages through the list while an import lands lists the old list to its
# end, the entries at the places they had there.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
TARGET=second start_terminal
run=$WORK/run

# What export must list, newest first: the E-Mail entries, then the WWW ones.
email=($'ann.smith@example.com\tAnn Smith' $'bob@example.org\tBob Smith' $'carol@example.net\tCarol Jones')
write_records "$run/orblex.000" ann.smith@example.com "Ann Smith" bob@example.org "Bob Smith" \
  carol@example.net "Carol Jones"
mapfile -t old < <(for n in $(seq 0 1999); do echo "www.old$n.example"; echo "Old entry $n"; done)
write_records "$run/orblex.003" "${old[@]}"
mapfile -t www < <(for n in $(seq 0 1999); do echo $'http://www.old'"$n"$'.example\tOld entry '"$n"; done)

stored_in_front() { www=("$@" "${www[@]}"); }

# Runs a command-line mode in the directory: it must end within 2 s with the
# exit code given. Its output is left in WORK/out, its errors in WORK/err.
mode_within_2s() {
  local expected=$1 code=0
  shift
  timeout 2 "$ORBILEX" -C "$run" "$@" >"$WORK/out" 2>"$WORK/err" || code=$?
  [ "$code" = "$expected" ] ||
    fail "$situation: orbilex $* ended with $code (124: still running after 2 s), not $expected: $(cat "$WORK/err")"
}

# Imports the TSV lines given, which must all be stored within 2 s without
# a wait.
import_within_2s() {
  printf '%s\n' "$@" >"$WORK/new.tsv"
  mode_within_2s 0 import "$WORK/new.tsv"
  grep -qx "orbilex: import: $# stored, 0 skipped as already there, 0 refused" "$WORK/err" ||
    fail "$situation: the import said: $(cat "$WORK/err")"
  stored_in_front "$@"
}

expect_export() {
  mode_within_2s 0 export
  diff <(printf '%s\n' "${email[@]}" "${www[@]}") "$WORK/out" >"$WORK/export.diff" ||
    fail "$situation: export does not list every entry in order: $(head -n 8 "$WORK/export.diff")"
}

# Runs the command given, which must be done within 2 s.
within_2s() {
  local start
  start=$(date +%s%N)
  "$@"
  local took=$((($(date +%s%N) - start) / 1000000))
  [ "$took" -le 2000 ] || fail "$situation: '$*' took $took ms"
}

# The View page of the terminal lists the entries at these places of the
# list (0-based), and no others.
expect_page() {
  local page=$1 expected got
  shift
  expected=$(printf '%s\n' "${@:$((page * 3 + 1)):3}")
  for _ in $(seq 100); do
    got=$(screen_text | sed -nE 's/^│ (ADDRESS|DESCRIPTION): (.*[^ ]) *│$/\2/p' | paste - -)
    [ "$got" = "$expected" ] && return 0
    sleep 0.05
  done
  fail "$situation: page $page lists [$got], not [$expected]"
}

wait_for_cursor() {
  for _ in $(seq 100); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "$situation: the cursor stays at $(cursor), not at $1"
}

# The second copy lists the category, its first page the newest entries,
# and adds an entry.
second_copy_views_and_adds() {
  TARGET=second within_2s eval "keys 4 Enter; wait_for 'Press ESC To Return To Menu'"
  TARGET=second expect_page 0 "${www[@]}"
  TARGET=second keys Escape
  TARGET=second wait_for 'WWW MENU'
  TARGET=second within_2s eval "keys 1 Enter; wait_for 'INTERNET ADDRESS : http://';
    keys -l www.second-$situation.example; keys Enter; keys -l 'Added by the second copy'; keys Enter;
    wait_for 'WWW MENU'"
  stored_in_front $'http://www.second-'"$situation"$'.example\tAdded by the second copy'
}

# The first copy goes into the situation and waits there on its user.
enter_situation() {
  case $1 in
    add-address)
      keys 1 Enter
      wait_for 'INTERNET ADDRESS : http://'
      wait_for_cursor 28,9 ;;
    add-description)
      keys 1 Enter
      wait_for 'INTERNET ADDRESS : http://'
      keys -l www.described.example
      keys Enter
      wait_for_cursor 21,10 ;;
    delete-field)
      keys 2 Enter
      wait_for 'ENTER ADDRESS TO ERASE: http://' ;;
    message)
      keys 2 Enter
      wait_for 'ENTER ADDRESS TO ERASE: http://'
      keys -l www.absent.example
      keys Enter
      wait_for 'ADDRESS NOT FOUND' ;;
    view-page)
      keys 4 Enter Space
      expect_page 1 "${www[@]}" ;;
    search-hit)
      keys 3 Enter
      wait_for 'ENTER DESCRIPTION STRING TO SEARCH FOR'
      keys -l 'Old entry 1999'
      keys Enter
      wait_for 'ADDRESS     : http://www\.old1999\.example ' ;;
  esac
}

# The first copy finishes what it was doing, back in the WWW menu.
finish_situation() {
  case $1 in
    add-address)
      keys -l www.typed.example
      keys Enter
      keys -l 'Typed while others worked'
      keys Enter
      stored_in_front $'http://www.typed.example\tTyped while others worked' ;;
    add-description)
      keys -l 'Described while others worked'
      keys Enter
      stored_in_front $'http://www.described.example\tDescribed while others worked' ;;
    delete-field)
      keys -l www.old5.example
      keys Enter
      wait_for 'ADDRESS DELETED'
      keys Space
      mapfile -t www < <(printf '%s\n' "${www[@]}" | grep -vF $'http://www.old5.example\t') ;;
    message) keys Space ;;
    view-page | search-hit) keys Escape ;;
  esac
  wait_for 'WWW MENU'
}

run_orbilex
to_www_menu
TARGET=second keys "$ORBILEX; echo \$? >$WORK/second.code" Enter
TARGET=second to_www_menu

for situation in add-address add-description delete-field message view-page search-hit; do
  enter_situation "$situation"
  shown="$(screen_text)$(cursor)"
  import_within_2s $'http://www.imported-'"$situation"$'.example\tImported during '"$situation"
  expect_export
  mode_within_2s 0 query smith
  [ "$(tail -n +2 "$WORK/out")" = $'ann.smith@example.com\tAnn Smith\t\nbob@example.org\tBob Smith\t' ] ||
    fail "$situation: query answered: $(cat "$WORK/out")"
  case $situation in add-address | view-page) second_copy_views_and_adds ;; esac
  [ "$(screen_text)$(cursor)" = "$shown" ] || fail "$situation: the first copy's screen changed meanwhile"
  finish_situation "$situation"
  expect_export
done

# View pages through the list as it was opened while an import lands: four
# new entries, so that a page of the new list holds other entries than the
# same page of the old one, and the new list has a page more.
situation=view-during-import
opened=("${www[@]}")
keys 4 Enter
expect_page 0 "${opened[@]}"
import_within_2s $'http://www.new1.example\tNew 1' $'http://www.new2.example\tNew 2' \
  $'http://www.new3.example\tNew 3' $'http://www.new4.example\tNew 4'
keys Space
expect_page 1 "${opened[@]}"
# Far beyond what the first pages read ahead, and on to the end.
keys $(printf 'Space %.0s' $(seq 2 400))
expect_page 400 "${opened[@]}"
pages=$(((${#opened[@]} + 2) / 3))
keys $(printf 'Space %.0s' $(seq 401 "$pages"))
wait_for 'Finished\.'
keys Space
wait_for 'WWW MENU'
expect_export

situation='both copies ended'
to_main_menu_from_category
exit_from_main_menu
TARGET=second to_main_menu_from_category
TARGET=second keys 5 Enter
for _ in $(seq 200); do [ -s "$WORK/second.code" ] && break; sleep 0.05; done
[ "$(cat "$WORK/second.code" 2>/dev/null)" = 0 ] || fail "the second copy ended with $(cat "$WORK/second.code")"
expect_export
[ "$(ls -A "$run" | tr '\n' ' ')" = "orblex.000 orblex.003 " ] || fail "files left: $(ls -A "$run")"
echo "ok"
