# A terminal type that terminfo does not know is named on standard error,
# exit status 1; what TERM holds is shown there, never obeyed: an escape
# and a right-to-left override come out as their bytes.
source "$(dirname "$0")/tmux_session.sh"
start_terminal
keys "TERM=\$'no-such\\e[2J\\342\\200\\256' $ORBILEX 2>$WORK/err; echo \$? >$WORK/code" Enter
for _ in $(seq 200); do
  [ -s "$WORK/code" ] && break
  sleep 0.05
done
[ "$(cat "$WORK/code")" = 1 ] || fail "exit code $(cat "$WORK/code")"
expected='orbilex: the terminal type "no-such\x1B[2J\xE2\x80\xAE" is unknown'
[ "$(cat "$WORK/err")" = "$expected" ] || fail "standard error: $(cat -v "$WORK/err")"
echo "ok"
