# A Radicale CardDAV server of the test's own, on 127.0.0.1 and a free
# port, its collections under WORK, without authentication (any user name
# and password are taken), and curl calls that read and change its cards
# as a phone's account would. Sourced after tmux_session.sh (WORK, fail);
# stop_server runs from the test's EXIT trap.

SERVER_USER=you
server_pid=
watchdog_pid=

# A port nobody listens on: the kernel's pick for a socket bound to port 0.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts the server (its settings only, not the system's), waits until it
# answers, and makes the user's address book; SERVER_BOOK is its URL.
start_server() {
  local port
  port=$(free_port)
  mkdir -p "$WORK/radicale"
  cat >"$WORK/radicale/config" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[storage]
filesystem_folder = $WORK/radicale/collections
[web]
type = none
[logging]
level = warning
CONF
  radicale --config "$WORK/radicale/config" </dev/null >"$WORK/radicale/log" 2>&1 &
  server_pid=$!
  # A test killed outright (a timeout's SIGKILL runs no trap) takes the
  # server with it.
  (while kill -0 $$ 2>/dev/null; do sleep 0.5; done; kill "$server_pid" 2>/dev/null) </dev/null >/dev/null 2>&1 &
  watchdog_pid=$!
  SERVER_ROOT="http://127.0.0.1:$port/"
  SERVER_BOOK="${SERVER_ROOT}$SERVER_USER/contacts/"
  for _ in $(seq 100); do
    dav -o /dev/null "$SERVER_ROOT" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || fail "radicale did not start: $(cat "$WORK/radicale/log")"
    sleep 0.1
  done
  dav -o /dev/null -X MKCOL -H 'Content-Type: application/xml' --data-binary @- "$SERVER_BOOK" <<'XML' ||
<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:CR="urn:ietf:params:xml:ns:carddav">
  <set><prop><resourcetype><collection/><CR:addressbook/></resourcetype></prop></set>
</mkcol>
XML
    fail "the server made no address book: $(cat "$WORK/radicale/log")"
}

stop_server() {
  [ -n "$server_pid" ] || return 0
  kill "$watchdog_pid" 2>/dev/null || true
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# curl to the server only (no proxy), failing on an HTTP error.
dav() { curl -sSf --noproxy '*' --max-time 10 -u "$SERVER_USER:unused" "$@"; }

# The card files of the address book, one path a line (from a PROPFIND).
server_hrefs() {
  dav -X PROPFIND -H 'Depth: 1' -H 'Content-Type: application/xml' \
    --data '<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/></prop></propfind>' "$SERVER_BOOK" |
    grep -oE '<([A-Za-z]+:)?href>[^<]*\.vcf</([A-Za-z]+:)?href>' | sed -E 's/<[^>]*>//g'
}

# Every card on the server, each fetched with its own GET, line ends LF.
server_cards() {
  local href
  for href in $(server_hrefs); do dav "${SERVER_ROOT%/}$href"; done | tr -d '\r'
}

# The path of the server's card that holds the text (a line of it).
server_href_of() {
  local href
  for href in $(server_hrefs); do
    dav "${SERVER_ROOT%/}$href" | tr -d '\r' | grep -xF -- "$1" >/dev/null && { echo "$href"; return 0; }
  done
  fail "no card on the server holds $1"
}

# Puts the card (standard input) on the server under the file name given,
# as a new card or over the one there.
put_card() { dav -o /dev/null -X PUT -H 'Content-Type: text/vcard; charset=utf-8' --data-binary @- "$SERVER_BOOK$1"; }

delete_card() { dav -o /dev/null -X DELETE "${SERVER_ROOT%/}$1"; }
