#!/usr/bin/env bash
# A local chain to try the wallet on: the test node program serving a real
# node core with the main network's rules on a loopback port, its blocks grown
# by full rounds. The chain is local and its coins are worthless.
#   bash scripts/local-chain.sh start                 the node in the background; prints its port
#   bash scripts/local-chain.sh mine ADDRESS [ROUNDS] mines rounds (default 1) paying ADDRESS
#   bash scripts/local-chain.sh height                the chain's height
#   bash scripts/local-chain.sh stop                  stops the node and the gateway; the chain stays
#   bash scripts/local-chain.sh service [ARGS]        the node and vorn-wallet-rpc on it (ARGS passed on)
#   bash scripts/local-chain.sh gateway PORT          the node and its wallet-node endpoint on loopback PORT
#                                                     (0: one the system picks) in the background
#                                                     (scripts/local_gateway.py); prints its port
# The chain lives in VORN_LOCAL_CHAIN (default local-chain/ in the source tree);
# removing that folder starts afresh. A new chain is a copy of the test suite's
# main-network chain past the staking fork when BUILD_DIR or build/ holds it, or is built
# like it (a few minutes). Nothing is built here: scripts/run.sh --local-chain
# builds what this needs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
CHAIN=${VORN_LOCAL_CHAIN:-$ROOT/local-chain}
NODE=$BUILD_DIR/tests/support/test_node
FIFO=$CHAIN/commands
OUT=$CHAIN/node.out
GATEWAY=$ROOT/scripts/local_gateway.py

die() { echo "local-chain: $*" >&2; exit 1; }

# The recorded node, if it still runs (a stale record may name another program).
running() {
  [ -f "$CHAIN/node.pid" ] || return 1
  local pid
  pid=$(cat "$CHAIN/node.pid")
  kill -0 "$pid" 2>/dev/null && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$NODE")" ]
}

# The recorded gateway, if it still runs.
gateway_running() {
  [ -f "$CHAIN/gateway.pid" ] || return 1
  local pid
  pid=$(cat "$CHAIN/gateway.pid")
  tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF " $GATEWAY "
}

# A new chain: the store under $CHAIN/chain/lmdb.
make_chain() {
  [ -f "$CHAIN/chain/lmdb/data.mdb" ] && return 0
  mkdir -p "$CHAIN"
  # The desktop wallet's build-local/ runs no tests: the plain build's copy serves too.
  local fixture=$BUILD_DIR/fixtures/mainnet_staking_chain/lmdb
  [ -f "$fixture/data.mdb" ] || fixture=$ROOT/build/fixtures/mainnet_staking_chain/lmdb
  if [ -f "$fixture/data.mdb" ]; then
    rm -rf "$CHAIN/chain"
    mkdir -p "$CHAIN/chain/lmdb"
    mdb_copy "$fixture" "$CHAIN/chain/lmdb"
  else
    echo "local-chain: building a new chain past the staking fork in $CHAIN (a few minutes)" >&2
    "$BUILD_DIR/tests/test_node/mainnet_staking_chain" "$CHAIN/chain" >&2
  fi
}

start() {
  running && return 0
  [ -x "$NODE" ] || die "$NODE is not built (bash scripts/run.sh --service --local-chain builds it)"
  # What a node that ended without stop left behind.
  stop
  make_chain
  printf 'network main\nstore %s\n' "$CHAIN/chain" > "$CHAIN/scenario"
  rm -f "$FIFO" "$CHAIN/port"
  mkfifo "$FIFO"
  : > "$OUT"
  # The node stops when its standard input closes: a holder keeps the pipe
  # open for writing between commands, and stopping it stops the node.
  setsid "$NODE" "$CHAIN/scenario" < "$FIFO" > "$OUT" 2> "$CHAIN/node.err" &
  echo $! > "$CHAIN/node.pid"
  setsid sleep infinity > "$FIFO" &
  echo $! > "$CHAIN/holder.pid"
  local i
  for i in $(seq 1 600); do
    if [ -s "$OUT" ]; then
      head -n 1 "$OUT" > "$CHAIN/port"
      return 0
    fi
    running || break
    sleep 0.1
  done
  cat "$CHAIN/node.err" >&2 || true
  stop
  die "the node did not start"
}

stop() {
  gateway_running && kill "$(cat "$CHAIN/gateway.pid")"
  rm -f "$CHAIN/gateway.pid" "$CHAIN/gateway.port"
  # A stale record may name another program by now: a pid is killed only while
  # it is still the holder.
  if [ -f "$CHAIN/holder.pid" ]; then
    local holder
    holder=$(cat "$CHAIN/holder.pid")
    [ "$(tr '\0' ' ' < "/proc/$holder/cmdline" 2>/dev/null)" = "sleep infinity " ] && kill "$holder"
    rm -f "$CHAIN/holder.pid"
  fi
  if running; then
    local pid i
    pid=$(cat "$CHAIN/node.pid")
    # The node closes the store on the way out; give it the time.
    for i in $(seq 1 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$CHAIN/node.pid" "$FIFO" "$CHAIN/port"
}

# The gateway on the given port, forwarding to the node.
gateway() {
  start
  if gateway_running; then
    [ "$(cat "$CHAIN/gateway.port")" = "$1" ] && return 0
    kill "$(cat "$CHAIN/gateway.pid")"
  fi
  setsid python3 "$GATEWAY" "$(cat "$CHAIN/port")" "$1" > "$CHAIN/gateway.port" 2> "$CHAIN/gateway.err" &
  local pid=$! i
  echo "$pid" > "$CHAIN/gateway.pid"
  for i in $(seq 1 100); do
    [ -s "$CHAIN/gateway.port" ] && return 0
    # Not gateway_running: until python3 is executed, the pid is a shell's.
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$CHAIN/gateway.err" >&2 || true
  die "the gateway did not start on port $1"
}

# One command line to the node; prints its one-line answer.
ask() {
  running || die "the node is not running (bash scripts/local-chain.sh start)"
  exec 9> "$CHAIN/command.lock"
  flock 9
  local before
  before=$(wc -l < "$OUT")
  printf '%s\n' "$*" > "$FIFO"
  while [ "$(wc -l < "$OUT")" -le "$before" ]; do
    running || die "the node stopped"
    sleep 0.2
  done
  sed -n "$((before + 1))p" "$OUT"
}

case "${1:-}" in
  start)
    start
    cat "$CHAIN/port"
    ;;
  stop)
    stop
    ;;
  height)
    ask height
    ;;
  mine)
    [ $# -ge 2 ] || die "usage: mine ADDRESS [ROUNDS]"
    answer=$(ask mine "$2" "${3:-1}")
    echo "$answer"
    case "$answer" in height*) ;; *) exit 1 ;; esac
    ;;
  service)
    shift
    started=0
    running || started=1
    start
    [ "$started" = 1 ] && trap stop EXIT
    "$BUILD_DIR/src/wallet_rpc_server/vorn-wallet-rpc" --daemon-address "127.0.0.1:$(cat "$CHAIN/port")" "$@"
    ;;
  gateway)
    [ $# -eq 2 ] || die "usage: gateway PORT"
    gateway "$2"
    cat "$CHAIN/gateway.port"
    ;;
  *)
    sed -n '5,12p' "$0" | sed 's/^# //' >&2
    exit 2
    ;;
esac
