#!/usr/bin/env bash
# The README's local chain as a new user walks it, in a tree laid out like a
# fresh clone: the desktop road from build-local/, the service road from
# build/, the README's own mining command and curl session with the defaults,
# both roads on one chain, and each road closing without ending the other's.
#   readme_road_test.sh SOURCE_DIR BUILD_DIR
# The build folders hold the suite's programs; nothing is built. The desktop
# wallet is a stand-in that stays open until told to close: its own road to
# the chain is the gateway, which the test asks as it would.
set -euo pipefail
SOURCE=$1
BUILD=$2
# The defaults the README gives, whatever the suite sets.
unset BUILD_DIR VORN_LOCAL_CHAIN LOCAL_BUILD_DIR
# Beside the build, so the programs can be linked rather than copied.
WORK=$(mktemp -d "$BUILD/readme_road.XXXXXX")
TREE=$WORK/tree
CHAIN=$TREE/local-chain
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
export VORN_LOCAL_GATEWAY_PORT
VORN_LOCAL_GATEWAY_PORT=$(free_port)
RPC_PORT=$(free_port)
export DESKTOP_STATE=$WORK/desktop
DESKTOP_PID=
SERVICE_PID=

# Each road runs in a process group of its own, ended whole.
end_road() {
  [ -n "$1" ] || return 0
  kill -TERM -- "-$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  local status=$?
  end_road "$DESKTOP_PID"
  end_road "$SERVICE_PID"
  bash "$TREE/scripts/local-chain.sh" stop 2>/dev/null || true
  if [ "$status" != 0 ]; then
    local f
    for f in "$WORK"/*.log "$CHAIN/node.err" "$CHAIN/gateway.err"; do
      [ -f "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
    done
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A program of the suite's build in the tree: linked under a path of its own,
# so each build folder's node is a program of its own as in a real clone.
place() {
  mkdir -p "$(dirname "$2")"
  ln "$BUILD/$1" "$2" 2>/dev/null || cp "$BUILD/$1" "$2"
}
mkdir -p "$TREE/scripts" "$WORK/bin" "$DESKTOP_STATE"
cp "$SOURCE/scripts/run.sh" "$SOURCE/scripts/local-chain.sh" "$SOURCE/scripts/local_gateway.py" "$TREE/scripts/"
# The packages are installed and the programs built already.
printf '#!/bin/sh\nexit 0\n' > "$TREE/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' > "$WORK/bin/cmake"
chmod +x "$WORK/bin/cmake"
export PATH=$WORK/bin:$PATH
for dir in build build-local; do
  place tests/support/test_node "$TREE/$dir/tests/support/test_node"
  place src/wallet_rpc_server/vorn-wallet-rpc "$TREE/$dir/src/wallet_rpc_server/vorn-wallet-rpc"
done
ln -s "$BUILD/fixtures" "$TREE/build/fixtures"
mkdir -p "$TREE/build-local/src/gui"
cat > "$TREE/build-local/src/gui/vorn-wallet" <<'EOF'
#!/usr/bin/env bash
echo "$XDG_DATA_HOME" > "$DESKTOP_STATE/data_home"
rm -f "$DESKTOP_STATE/quit"
touch "$DESKTOP_STATE/up"
while [ ! -e "$DESKTOP_STATE/quit" ]; do sleep 0.2; done
rm -f "$DESKTOP_STATE/up"
EOF
chmod +x "$TREE/build-local/src/gui/vorn-wallet"

# A command of the README in the tree, from a shell of its own.
in_tree() { (cd "$TREE" && "$@"); }

# The README's indented block under a heading, with the session's port.
readme_block() {
  python3 - "$SOURCE/README.md" "$1" "$RPC_PORT" <<'EOF'
import sys
text, heading, port = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3]
section = text.split("\n" + heading + "\n", 1)[1].split("\n## ", 1)[0]
lines, started = [], False
for line in section.split("\n"):
    if line.startswith("    "):
        lines.append(line[4:])
        started = True
    elif started and line.strip():
        break
if not lines:
    sys.exit("no commands under " + heading)
print("\n".join(lines).replace("18083", port))
EOF
}

# The command of the README's text that starts the service road, with the
# test's folder and port.
readme_service_command() {
  python3 - "$SOURCE/README.md" "$RPC_PORT" "$WORK/wallets" <<'EOF'
import re, sys
text, port, wallets = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3]
section = text.split("\n## The service through curl\n", 1)[1].split("\n## ", 1)[0]
found = re.search(r"`(bash scripts/run\.sh --service --local-chain [^`]*)`", section)
if not found:
    sys.exit("no service command in the README")
print(" ".join(found.group(1).split()).replace("18083", port).replace("~/vorn-local-wallets", wallets))
EOF
}

rpc() {
  curl -sS --max-time 120 "http://127.0.0.1:$RPC_PORT/json_rpc" \
    -d "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"method\":\"$1\",\"params\":${2:-{\}}}" || fail "$1: no answer"
}
# A field of a call's result, by a Python expression over it ("r"); fails on an error.
result() {
  python3 -c 'import json, sys
reply = json.loads(sys.argv[1])
if "error" in reply:
    sys.exit("%s" % reply["error"])
r = reply["result"]
print(eval(sys.argv[2]))' "$(rpc "$1" "${3:-{\}}")" "$2" || fail "$1 answered an error"
}

gateway_height() {
  curl -sS --max-time 60 -X POST -d '{}' \
    "http://127.0.0.1:$VORN_LOCAL_GATEWAY_PORT/vorn/mainnet/wallet-node.php?route=get_height" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["height"])'
}
node_pid() { cat "$CHAIN/node.pid"; }
# Whoever adopted the node may not have reaped it yet.
alive() { [ -e "/proc/$1" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]; }

DESKTOP_COMMAND=$(readme_block "## Try it on a local chain" | grep 'run.sh --local-chain' | sed 's/ *#.*//')
SERVICE_COMMAND=$(readme_service_command)
start_desktop() {
  setsid bash -c 'cd "$1" && eval "exec $2"' _ "$TREE" "$DESKTOP_COMMAND" > "$WORK/desktop.log" 2>&1 &
  DESKTOP_PID=$!
  for _ in $(seq 1 1500); do
    [ -e "$DESKTOP_STATE/up" ] && return 0
    kill -0 "$DESKTOP_PID" 2>/dev/null || fail "the desktop road ended"
    sleep 0.2
  done
  fail "the desktop wallet did not start"
}
close_desktop() {
  touch "$DESKTOP_STATE/quit"
  wait "$DESKTOP_PID" || fail "the desktop road ended badly"
  DESKTOP_PID=
}

# The desktop road starts the chain from build-local/ and its gateway.
[ -n "$DESKTOP_COMMAND" ] && [ "$(wc -l <<< "$DESKTOP_COMMAND")" = 1 ] || fail "the README's first command: $DESKTOP_COMMAND"
start_desktop
[ "$(cat "$DESKTOP_STATE/data_home")" = "$CHAIN/desktop/data" ] || fail "the desktop's files are not in the chain folder"
FIRST_NODE=$(node_pid)
[ "$(readlink "/proc/$FIRST_NODE/exe")" = "$TREE/build-local/tests/support/test_node" ] ||
  fail "the desktop road's node is not build-local's"
gateway_height > /dev/null || fail "the gateway does not answer"

# The service road joins that chain from build/.
setsid bash -c 'cd "$1" && eval "exec $2"' _ "$TREE" "$SERVICE_COMMAND" > "$WORK/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 1 600); do
  curl -s -o /dev/null "http://127.0.0.1:$RPC_PORT/json_rpc" -d '{"jsonrpc":"2.0","id":"0","method":"get_version"}' &&
    break
  kill -0 "$SERVICE_PID" 2>/dev/null || fail "the service road ended"
  sleep 0.2
done
[ "$(node_pid)" = "$FIRST_NODE" ] || fail "the service road started a node of its own"
gateway_height > /dev/null || fail "the gateway stopped when the service joined"

# The README's curl session, as written.
SESSION=$(readme_block "## The service through curl")
in_tree bash -c "$SESSION" > "$WORK/session.log" 2>&1 || fail "the curl session failed"
python3 - "$WORK/session.log" > "$WORK/session.json" <<'EOF' || fail "the curl session: $(cat "$WORK/session.log")"
import json, sys
text, replies, at = open(sys.argv[1]).read(), [], 0
decoder = json.JSONDecoder()
while at < len(text):
    if text[at] == "{":
        reply, at = decoder.raw_decode(text, at)
        if "error" in reply:
            sys.exit("an error: %s" % reply["error"])
        replies.append(reply["result"])
    else:
        at = text.find("\n", at) + 1 or len(text)
sent = [r for r in replies if "tx_hash" in r and "amount" in r]
relayed = [r for r in replies if set(r) == {"tx_hash"}]
history = [r for r in replies if "in" in r or "out" in r]
if len(sent) != 1 or len(relayed) != 1 or not history:
    sys.exit("not the session's replies")
print(json.dumps({"sent": sent[0], "stake": relayed[0]["tx_hash"], "history": history[-1]}))
EOF
field() { python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$WORK/session.json" "$1"; }
TXID=$(field 'r["sent"]["tx_hash"]')
FEE=$(field 'r["sent"]["fee"]')
[ "$(field 'r["sent"]["amount"]')" = 150000000 ] || fail "the transfer's amount"
[ "$(field "[(t['amount'], t['fee']) for t in r['history']['out'] if t['txid'] == '$TXID'] == [(150000000, $FEE)]")" = True ] ||
  fail "the sender's history: $(cat "$WORK/session.json")"
[ "$(field "any(t['txid'] == r['stake'] for t in r['history'].get('out', []) + r['history'].get('in', []))")" = True ] ||
  fail "the stake is not in the history: $(cat "$WORK/session.json")"
# Every entry comes from a block mined just now, and shows it.
[ "$(field "[t['timestamp'] for t in r['history']['in'] + r['history']['out'] if abs(t['timestamp'] - $(date +%s)) > 60]")" = "[]" ] ||
  fail "the history's times are not the clock's: $(cat "$WORK/session.json")"

# The README's second command, in a shell of its own with the defaults.
ALICE=$(result get_address 'r["address"]')
MINE=$(readme_block "## Try it on a local chain" | grep 'local-chain.sh mine' | sed 's/ *#.*//; s/ADDRESS/'"$ALICE"'/')
in_tree bash -c "$MINE" > "$WORK/mine.log" 2>&1 || fail "the README's mining command: $(cat "$WORK/mine.log")"
result close_wallet 'r' > /dev/null
result open_wallet 'r' '{"filename":"bob","password":""}' > /dev/null
result refresh 'r' > /dev/null
[ "$(result get_balance '(r["balance"], r["unlocked_balance"])')" = "(150000000, 150000000)" ] ||
  fail "the receiver's balance"
[ "$(result get_transfers "[t['amount'] for t in r['in'] if t['txid'] == '$TXID']" '{"in":true}')" = "[150000000]" ] ||
  fail "the receiver's history"

# The desktop closes: the service's chain stays.
close_desktop
alive "$FIRST_NODE" || fail "closing the desktop ended the service's node"
HEIGHT=$(result get_height 'r["height"]')
in_tree bash scripts/local-chain.sh mine "$ALICE" 1 > /dev/null || fail "mining after the desktop closed"
result refresh 'r' > /dev/null
[ "$(result get_height 'r["height"]')" = $((HEIGHT + 3)) ] || fail "the service does not follow the chain"

# The desktop joins again; the service closes: the desktop's chain stays.
start_desktop
[ "$(node_pid)" = "$FIRST_NODE" ] || fail "the desktop road started a node of its own"
result stop_wallet 'r' > /dev/null
wait "$SERVICE_PID" || true
SERVICE_PID=
alive "$FIRST_NODE" || fail "closing the service ended the desktop's node"
HEIGHT=$(gateway_height) || fail "the gateway stopped with the service"
in_tree bash scripts/local-chain.sh mine "$ALICE" 1 > /dev/null || fail "mining after the service closed"
[ "$(gateway_height)" = $((HEIGHT + 3)) ] || fail "the desktop's gateway does not follow the chain"

# The last road out stops the chain a road started.
close_desktop
! alive "$FIRST_NODE" || fail "the node outlived both roads"
[ ! -e "$CHAIN/node.pid" ] || fail "the chain's record outlived both roads"
echo "ok"
