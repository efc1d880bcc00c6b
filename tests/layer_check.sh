#!/usr/bin/env bash
# Holds every source file of the program to its layer: a file may include
# the headers of its own layer and of the layers below it that it may use,
# and only the terminal back end includes the terminal's own headers.
# Prints each include that breaks the rule, with its file and line, and
# fails when there is one.
#
#   tests/layer_check.sh [SOURCE_ROOT]     (default: the src/ of this tree)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../src" && pwd)}

# What each layer may include, lowest layer first: layer folders, or single
# headers of one. console and records stand side by side above support:
# neither may include the other; the exchange formats know nothing of the
# address books or the screen: what they need of a category is its storage
# row in records.
declare -A may_use=(
  [support]="support"
  [console]="support console"
  [records]="support records"
  [addressbook]="support console records addressbook"
  [exchange]="support records exchange"
  [shell]="support console records addressbook exchange shell"
)
# The terminal's own headers, and the files that may include them.
terminal_headers='^#include <(term\.h|curses\.h|ncurses\.h|termios\.h)>'
terminal_files='^console/terminal_[a-z_]+\.(h|cpp)$'

status=0
cd "$root"
while IFS= read -r file; do
  layer=${file%%/*}
  allowed=${may_use[$layer]:-}
  if [[ -z $allowed ]]; then
    echo "$root/$file: the folder $layer is no layer of the program" >&2
    status=1
    continue
  fi
  while IFS=: read -r line include; do
    used=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$include")
    header=$(sed -E 's/^#include "([^"]*)"/\1/' <<<"$include")
    if [[ $used == "$include" ]]; then
      echo "$root/$file:$line: $include names no layer folder" >&2
      status=1
    elif [[ " $allowed " != *" $used "* && " $allowed " != *" $header "* ]]; then
      echo "$root/$file:$line: $include: the $layer layer may not include the $used layer" >&2
      status=1
    fi
  done < <(grep -nE '^#include "' "$file" | sed -E 's/^([0-9]+):(#include "[^"]*").*/\1:\2/')
  if [[ ! $file =~ $terminal_files ]]; then
    while IFS=: read -r line include; do
      echo "$root/$file:$line: $include: only the terminal back end (console/terminal_*) knows the terminal" >&2
      status=1
    done < <(grep -nE "$terminal_headers" "$file" || true)
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit $status
