#!/usr/bin/env bash
# The layer check itself: on a small tree with one include of each kind
# that breaks a rule it fails and names each file and include; on the same
# tree without them it passes.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/layer_check.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{support,console,records,addressbook,shell}
printf '#include "support/failure.h"\n' >"$tree/console/text_screen.cpp"
printf '#include "records/category.h"\n#include "console/text_screen.h"\n' >"$tree/addressbook/add_address.cpp"
printf '#include <termios.h>\n' >"$tree/console/terminal_modes.h"
printf '#include "addressbook/category_table.h"\n' >"$tree/shell/main_menu.cpp"
mkdir -p "$tree/exchange"
printf '#include "records/category_storage.h"\n#include "support/failure.h"\n' >"$tree/exchange/entry_rules.cpp"
"$check" "$tree" || { echo "FAIL: a tree that keeps to its layers was refused" >&2; exit 1; }

printf '#include "console/text_screen.h"\n' >>"$tree/records/rebuild_recovery.cpp"
printf '#include <stdio.h>\n#include "shell/startup.h"\n' >"$tree/support/file_system.cpp"
printf '#include <term.h>\n' >"$tree/console/key_decoder.cpp"
printf '#include "local.h"\n' >"$tree/shell/startup.cpp"
printf '#include "addressbook/category_table.h"\n' >>"$tree/exchange/entry_rules.cpp"
if out=$("$check" "$tree" 2>&1); then
  echo "FAIL: wrong-way includes passed the check" >&2
  exit 1
fi
for expected in \
  'records/rebuild_recovery.cpp:1: #include "console/text_screen.h": the records layer may not include the console layer' \
  'support/file_system.cpp:2: #include "shell/startup.h": the support layer may not include the shell layer' \
  'console/key_decoder.cpp:1: #include <term.h>: only the terminal back end' \
  'shell/startup.cpp:1: #include "local.h" names no layer folder' \
  'exchange/entry_rules.cpp:3: #include "addressbook/category_table.h": the exchange layer may not include the addressbook layer'; do
  grep -qF "$expected" <<<"$out" || { echo "FAIL: the check did not say: $expected" >&2; echo "$out" >&2; exit 1; }
done
[[ $(wc -l <<<"$out") -eq 5 ]] || { echo "FAIL: the check said more than the five faults:" >&2; echo "$out" >&2; exit 1; }
echo "layer check: right on both trees"
