#!/usr/bin/env bash
# The README's local chain as a new user walks it, in a tree laid out like a
# fresh clone: the desktop road from build-local/, the service road from
# build-run/, the README's own mining command and curl session with the defaults,
# both roads on one chain, and each road closing without ending the other's.
#   readme_road_test.sh SOURCE_DIR BUILD_DIR
# The build folders hold the suite's programs; nothing is built (road_tree.sh).
set -euo pipefail
SOURCE=$1
BUILD=$2
NAME=readme_road
source "$(dirname "$0")/road_tree.sh"

# The desktop road starts the chain from build-local/ and its gateway.
start_desktop
[ "$(cat "$DESKTOP_STATE/data_home")" = "$CHAIN/desktop/data" ] || fail "the desktop's files are not in the chain folder"
FIRST_NODE=$(node_pid)
[ "$(readlink "/proc/$FIRST_NODE/exe")" = "$TREE/build-local/tests/support/test_node" ] ||
  fail "the desktop road's node is not build-local's"
gateway_height > /dev/null || fail "the gateway does not answer"

# The service road joins that chain from build-run/.
start_service
[ "$(readlink "/proc/$SERVICE_PROGRAM/exe")" = "$TREE/build-run/src/wallet_rpc_server/vorn-wallet-rpc" ] ||
  fail "the service road's service is not build-run's"
[ "$(node_pid)" = "$FIRST_NODE" ] || fail "the service road started a node of its own"
gateway_height > /dev/null || fail "the gateway stopped when the service joined"

# The README's curl session, as written, pasted twice: the second time it
# opens the wallets the first one made.
SESSION=$(readme_block "## The service through curl")
TXIDS=()
SESSION_START=$(date +%s)
for run in 1 2; do
  in_tree bash -c "$SESSION" > "$WORK/session-$run.log" 2>&1 || fail "the curl session failed"
  python3 - "$WORK/session-$run.log" > "$WORK/session.json" <<'EOF' || fail "curl session $run: $(cat "$WORK/session-$run.log")"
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
if "Traceback" in text:
    sys.exit("a traceback")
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
  TXIDS+=("$TXID")
  [ "$(field 'r["sent"]["amount"]')" = 150000000 ] || fail "the transfer's amount"
  [ "$(field "[(t['amount'], t['fee']) for t in r['history']['out'] if t['txid'] == '$TXID'] == [(150000000, $FEE)]")" = True ] ||
    fail "the sender's history: $(cat "$WORK/session.json")"
  [ "$(field "any(t['txid'] == r['stake'] for t in r['history'].get('out', []) + r['history'].get('in', []))")" = True ] ||
    fail "the stake is not in the history: $(cat "$WORK/session.json")"
  # Every entry comes from a block the sessions mined, and shows when: the
  # second session's history holds the first one's too.
  [ "$(field "[t['timestamp'] for t in r['history']['in'] + r['history']['out'] if not $SESSION_START - 60 <= t['timestamp'] <= $(date +%s) + 60]")" = "[]" ] ||
    fail "the history's times are not the clock's: $(cat "$WORK/session.json")"
done

# The curl session's wallets stay in the chain's folder, not in the user's home.
[ -f "$CHAIN/wallets/bob.keys" ] && [ -f "$CHAIN/wallets/alice.keys" ] ||
  fail "the curl session's wallets are not in the local chain's folder"

# The README's second command, in a shell of its own with the defaults.
ALICE=$(result get_address 'r["address"]')
MINE=$(readme_block "## Try it on a local chain" | grep 'local-chain.sh mine' | sed 's/ *#.*//; s/ADDRESS/'"$ALICE"'/')
in_tree bash -c "$MINE" > "$WORK/mine.log" 2>&1 || fail "the README's mining command: $(cat "$WORK/mine.log")"
result close_wallet 'r' > /dev/null
result open_wallet 'r' '{"filename":"bob","password":""}' > /dev/null
result refresh 'r' > /dev/null
# Bob received both sessions' transfers: the second one found his wallet.
[ "$(result get_balance '(r["balance"], r["unlocked_balance"])')" = "(300000000, 300000000)" ] ||
  fail "the receiver's balance"
[ "$(result get_transfers "sorted(t['amount'] for t in r['in'] if t['txid'] in ('${TXIDS[0]}', '${TXIDS[1]}'))" '{"in":true}')" = "[150000000, 150000000]" ] ||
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
