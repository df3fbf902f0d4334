#!/usr/bin/env bash
# A new user's road on the local chain with the service alone, through curl:
# coins mined to a wallet arrive locked and unlock, part of them goes to a
# second wallet, both balances and histories show it, and the chain is still
# there after the node restarts. The road writes nothing into the home (CTest
# gives the entry one of its own): the ring database stays in the chain's
# folder. Mining shows each round as it goes.
#   service_test.sh SOURCE_DIR   (BUILD_DIR names the build folder)
set -euo pipefail
SOURCE=$1
WORK=$(mktemp -d)
export VORN_LOCAL_CHAIN=$WORK/chain
CHAIN_SCRIPT=$SOURCE/scripts/local-chain.sh
# Below the kernel's ephemeral range, where another test's connection may
# take a port between the probe and the bind.
PORT=$(PYTHONPATH="$SOURCE/tests/common" python3 -c 'from free_port import free_port; print(free_port())')
SERVICE_PID=

cleanup() {
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null && wait "$SERVICE_PID" 2>/dev/null
  bash "$CHAIN_SCRIPT" stop || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; tail -n 20 "$WORK/service.log" >&2 || true; exit 1; }

# One call; prints the result object, fails on an error object.
rpc() {
  local reply
  reply=$(curl -sS --max-time 120 -X POST "http://127.0.0.1:$PORT/json_rpc" -H 'Content-Type: application/json' \
    -d "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"method\":\"$1\",\"params\":${2:-{\}}}") || fail "$1: no answer"
  python3 -c 'import json, sys
reply = json.loads(sys.argv[1])
if "error" in reply:
    sys.exit("%s: %s" % (sys.argv[2], reply["error"]))
print(json.dumps(reply["result"]))' "$reply" "$1" || fail "$1 answered an error"
}

# A field of a JSON object, by a Python expression over it ("r").
field() { python3 -c 'import json, sys; r = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }

mine() { bash "$CHAIN_SCRIPT" mine "$1" "$2" > /dev/null 2> "$WORK/mine.err" || fail "mining $2 rounds"; }

# What the road writes from here on, anywhere in the home.
: > "$WORK/home.mark"

bash "$CHAIN_SCRIPT" service --wallet-dir "$WORK/wallets" --rpc-bind-port "$PORT" --disable-rpc-login \
  > "$WORK/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 1 600); do
  curl -s -o /dev/null -X POST "http://127.0.0.1:$PORT/json_rpc" -d '{"jsonrpc":"2.0","id":"0","method":"get_version"}' && break
  kill -0 "$SERVICE_PID" 2>/dev/null || fail "the service stopped"
  sleep 0.2
done

rpc create_wallet '{"filename":"second","password":"","language":"English"}' > /dev/null
SECOND=$(field "$(rpc get_address)" 'r["address"]')
rpc close_wallet > /dev/null
rpc create_wallet '{"filename":"first","password":"","language":"English"}' > /dev/null
FIRST=$(field "$(rpc get_address)" 'r["address"]')

# One round pays three coinbases, locked for 60 blocks.
mine "$FIRST" 1
rpc refresh > /dev/null
BALANCE=$(rpc get_balance)
[ "$(field "$BALANCE" 'r["balance"] > 0 and r["unlocked_balance"] == 0')" = True ] || fail "locked coins: $BALANCE"

mine "$FIRST" 20
# A line a round on standard error as it is mined, each three blocks higher.
python3 - "$WORK/mine.err" << 'CHECK' || fail "mining's progress: $(cat "$WORK/mine.err")"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
rounds = [re.fullmatch(r"local-chain: round (\d+) of 20 mined, height (\d+)", line) for line in lines]
assert len(lines) == 20 and all(rounds), lines
assert [int(r[1]) for r in rounds] == list(range(1, 21)), lines
heights = [int(r[2]) for r in rounds]
assert all(b - a == 3 for a, b in zip(heights, heights[1:])), heights
CHECK
rpc refresh > /dev/null
BALANCE=$(rpc get_balance)
[ "$(field "$BALANCE" 'r["unlocked_balance"] > 0')" = True ] || fail "unlocked coins: $BALANCE"

AMOUNT=1000000000
SENT=$(rpc transfer "{\"destinations\":[{\"amount\":$AMOUNT,\"address\":\"$SECOND\"}]}")
TXID=$(field "$SENT" 'r["tx_hash"]')
FEE=$(field "$SENT" 'r["fee"]')
BEFORE=$(field "$BALANCE" 'r["balance"]')
rpc refresh > /dev/null
AFTER=$(field "$(rpc get_balance)" 'r["balance"]')
[ "$AFTER" = $((BEFORE - AMOUNT - FEE)) ] || fail "balance after sending: $BEFORE then $AFTER"

mine "$FIRST" 1
rpc refresh > /dev/null
OUT=$(rpc get_transfers '{"out":true}')
[ "$(field "$OUT" "[(t['amount'], t['fee']) for t in r['out'] if t['txid'] == '$TXID'] == [($AMOUNT, $FEE)]")" = True ] ||
  fail "the sender's history: $OUT"

# The sender's rings went into the chain's own ring database.
[ -s "$VORN_LOCAL_CHAIN/service/data/.shared-ringdb/data.mdb" ] || fail "no ring database in the chain's folder"

rpc close_wallet > /dev/null
rpc open_wallet '{"filename":"second","password":""}' > /dev/null
rpc refresh > /dev/null
BALANCE=$(rpc get_balance)
[ "$(field "$BALANCE" "r['balance'] == $AMOUNT")" = True ] || fail "the receiver's balance: $BALANCE"
IN=$(rpc get_transfers '{"in":true}')
[ "$(field "$IN" "[t['amount'] for t in r['in'] if t['txid'] == '$TXID'] == [$AMOUNT]")" = True ] ||
  fail "the receiver's history: $IN"

# The answer, alone on standard output: the last height and what the rounds paid.
ANSWER=$(bash "$CHAIN_SCRIPT" mine "$FIRST" 2 2> /dev/null) || fail "mining 2 rounds"
[[ "$ANSWER" =~ ^height\ ([0-9]+)\ amount\ [1-9][0-9]*$ ]] || fail "mining's answer: $ANSWER"
[ "${BASH_REMATCH[1]}" = "$(bash "$CHAIN_SCRIPT" height | cut -d' ' -f2)" ] || fail "mining's answer: $ANSWER"

# The service stops, and the node it started with it; the chain stays.
HEIGHT=$(bash "$CHAIN_SCRIPT" height)
rpc stop_wallet > /dev/null
wait "$SERVICE_PID" || true
SERVICE_PID=
[ ! -e "$VORN_LOCAL_CHAIN/node.pid" ] || fail "the node outlived the service"
NEW=$(find "$HOME" -mindepth 1 -maxdepth 4 -newer "$WORK/home.mark" -print)
[ -z "$NEW" ] || fail "the road wrote into the home: $NEW"
bash "$CHAIN_SCRIPT" start > /dev/null
[ "$(bash "$CHAIN_SCRIPT" height)" = "$HEIGHT" ] || fail "the chain after a restart is not at $HEIGHT"
echo "ok: $HEIGHT"
