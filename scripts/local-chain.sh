#!/usr/bin/env bash
# A local chain to try the wallet on: the test node program serving a real
# node core with the main network's rules on a loopback port, its blocks grown
# by full rounds and dated by the clock. The chain is local and its coins are worthless.
#   bash scripts/local-chain.sh start                 the node in the background; prints its port
#   bash scripts/local-chain.sh mine ADDRESS [ROUNDS] mines rounds (default 1) paying ADDRESS, a line each;
#                                                     a round not mined yet is waited for, up to
#                                                     VORN_LOCAL_MINE_WAIT seconds (default 1800)
#   bash scripts/local-chain.sh height                the chain's height
#   bash scripts/local-chain.sh stop                  stops the node and the gateway; the chain stays
#   bash scripts/local-chain.sh service [ARGS]        the node and vorn-wallet-rpc on it (ARGS passed on)
#   bash scripts/local-chain.sh desktop [ARGS]        the node, its gateway on VORN_LOCAL_GATEWAY_PORT and the
#                                                     desktop wallet built for it (ARGS passed on;
#                                                     scripts/run.sh --local-chain builds and starts it)
#   bash scripts/local-chain.sh gateway PORT          the node and its wallet-node endpoint on loopback PORT
#                                                     (0: one the system picks) in the background
#                                                     (scripts/local_gateway.py); prints its port
#   bash scripts/local-chain.sh join PID              PID uses the chain (started if need be); prints its port
#   bash scripts/local-chain.sh leave PID             PID is done with it: the last one to leave
#                                                     stops a chain that join started
# The chain lives in VORN_LOCAL_CHAIN (default local-chain/ in the source tree)
# and its node is known by that folder, whichever build folder started it;
# removing the folder starts afresh. A new chain is a copy of the test suite's
# main-network chain past the staking fork when BUILD_DIR or build/ holds it, or is built
# like it (a few minutes). Nothing is built here: scripts/run.sh --local-chain
# builds what this needs. The programs come from BUILD_DIR, by default from
# the run command's build-run/ (RUN_BUILD_DIR) or else from the desktop
# wallet's build-local/, never from the test command's build/. A road (service or
# desktop) ends its program on a signal and then itself; its program ends with
# it also when it is killed outright, and a chain that roads started stops
# within seconds of the last one ending, however it ended.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
SELF=$HERE/${0##*/}
if [ -z "${BUILD_DIR:-}" ]; then
  BUILD_DIR=${RUN_BUILD_DIR:-build-run}
  case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
  [ -x "$BUILD_DIR/tests/support/test_node" ] || [ ! -x "$ROOT/build-local/tests/support/test_node" ] ||
    BUILD_DIR=$ROOT/build-local
fi
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
CHAIN=${VORN_LOCAL_CHAIN:-$ROOT/local-chain}
# The node is known by its chain folder: the same text from every shell.
case "$CHAIN" in /*) ;; *) CHAIN=$PWD/$CHAIN ;; esac
NODE=$BUILD_DIR/tests/support/test_node
FIFO=$CHAIN/commands
OUT=$CHAIN/node.out
ROADS=$CHAIN/roads
GATEWAY=$ROOT/scripts/local_gateway.py
source "$HERE/whole_line.sh"

die() { echo "local-chain: $*" >&2; exit 1; }

# A process's arguments, one a line; nothing once it has ended (standard
# error is sent away first, so the failed opening of its file says nothing).
arguments() { tr '\0' '\n' 2> /dev/null < "/proc/$1/cmdline"; }

# The recorded node, if it still runs: a test node serving this chain folder
# (a stale record may name another program by now).
running() {
  [ -f "$CHAIN/node.pid" ] || return 1
  local pid
  pid=$(cat "$CHAIN/node.pid")
  alive "$pid" && [ "$(arguments "$pid" | sed -n 2p)" = "$CHAIN/scenario" ]
}

# The recorded gateway, if it still runs.
gateway_running() {
  [ -f "$CHAIN/gateway.pid" ] || return 1
  arguments "$(cat "$CHAIN/gateway.pid")" | grep -qxF "$GATEWAY"
}

# The recorded holder of the node's pipe, if it still runs.
holder_running() {
  [ -f "$CHAIN/holder.pid" ] || return 1
  [ "$(arguments "$(cat "$CHAIN/holder.pid")" | sed -n '2,$p' | paste -sd ' ')" = "$SELF hold" ]
}

# A process that still runs: one that ended but is not yet reaped by whoever
# adopted it counts as ended.
alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$state" ] && [ "$state" != Z ]
}

# When a process started, so a reused pid is not taken for a road still here.
started_at() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }

# Whether a road's record names a process that still runs.
road_alive() { [ "$(started_at "${1##*/}")" = "$(cat "$1" 2> /dev/null)" ]; }

# Drops the records of roads whose process has ended.
prune_roads() {
  local f
  for f in "$ROADS"/*; do
    [ -f "$f" ] || continue
    road_alive "$f" || rm -f "$f"
  done
}

# Whether settle has nothing to do: every recorded road runs, and a chain that
# roads started still has one.
roads_settled() {
  local f live=
  for f in "$ROADS"/*; do
    [ -f "$f" ] || continue
    road_alive "$f" || return 1
    live=1
  done
  [ -n "$live" ] || [ ! -e "$CHAIN/roads.started" ]
}

# Drops the records of ended roads, and stops a chain that roads started once
# none of them is left.
settle() {
  prune_roads
  [ -e "$CHAIN/roads.started" ] || return 0
  [ -n "$(ls -A "$ROADS" 2> /dev/null)" ] || stop
}

# Holds the node's pipe open for writing between commands (the node stops when
# it closes) and settles the records once a road has ended, also a road killed
# outright, which never left. Whatever it starts has its own output, so that
# the pipe closes with the holder.
hold() {
  while sleep 1 > /dev/null; do
    roads_settled || bash "$SELF" settle < /dev/null > /dev/null 2>&1 || true
  done
}

# A new chain: the store under $CHAIN/chain/lmdb.
make_chain() {
  [ -f "$CHAIN/chain/lmdb/data.mdb" ] && return 0
  mkdir -p "$CHAIN"
  # The run command's folders run no tests: the test command's copy in build/ serves too.
  local fixture=$BUILD_DIR/fixtures/mainnet_staking_chain/lmdb
  [ -f "$fixture/data.mdb" ] || fixture=$ROOT/build/fixtures/mainnet_staking_chain/lmdb
  if [ -f "$fixture/data.mdb" ]; then
    rm -rf "$CHAIN/chain"
    mkdir -p "$CHAIN/chain/lmdb"
    mdb_copy "$fixture" "$CHAIN/chain/lmdb"
  else
    echo "local-chain: no built chain to copy, so a new one is built past the staking fork in $CHAIN," \
      "once: about three to five minutes, its progress below" >&2
    XDG_DATA_HOME=$CHAIN/node-data "$BUILD_DIR/tests/test_node/mainnet_staking_chain" "$CHAIN/chain" >&2
  fi
}

# Every process started here closes fd 8, the lock of start and stop, so that
# it never outlives the command that took it.
start() {
  running && return 0
  [ -x "$NODE" ] || die "$NODE is not built (bash scripts/run.sh --service --local-chain builds it)"
  # What a node that ended without stop left behind; the roads still running
  # stay on the new node.
  end_programs
  prune_roads
  [ -n "$(ls -A "$ROADS" 2> /dev/null)" ] || rm -f "$CHAIN/roads.started"
  make_chain
  # Blocks dated when they are mined, so a wallet's history shows real times.
  printf 'network main\nclock now\nstore %s\n' "$CHAIN/chain" > "$CHAIN/scenario"
  rm -f "$FIFO" "$CHAIN/port"
  mkfifo "$FIFO"
  : > "$OUT"
  # The node stops when its standard input closes: the holder keeps the pipe
  # open, and stopping it stops the node. Its default data folder, which it
  # makes though its store is named, is the chain's, not the user's.
  XDG_DATA_HOME=$CHAIN/node-data setsid "$NODE" "$CHAIN/scenario" < "$FIFO" > "$OUT" 2> "$CHAIN/node.err" 8>&- &
  local pid=$! i port
  echo "$pid" > "$CHAIN/node.pid"
  VORN_LOCAL_CHAIN=$CHAIN setsid bash "$SELF" hold < /dev/null > "$FIFO" 2> /dev/null 8>&- &
  echo $! > "$CHAIN/holder.pid"
  for i in $(seq 1 600); do
    if port=$(whole_line "$OUT"); then
      echo "$port" > "$CHAIN/port"
      return 0
    fi
    # Not running: until the node is executed, the pid is a shell's.
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$CHAIN/node.err" >&2 || true
  end_programs
  die "the node did not start"
}

# Ends the gateway, the holder and with it the node; the chain and the roads'
# records stay.
end_programs() {
  gateway_running && kill "$(cat "$CHAIN/gateway.pid")"
  rm -f "$CHAIN/gateway.pid" "$CHAIN/gateway.port"
  # Known before it ends: a node on its way out no longer shows its arguments.
  local pid=
  running && pid=$(cat "$CHAIN/node.pid")
  # A stale record may name another program by now: a pid is killed only while
  # it is still the holder.
  holder_running && kill "$(cat "$CHAIN/holder.pid")"
  rm -f "$CHAIN/holder.pid"
  if [ -n "$pid" ]; then
    local i
    # The node closes the store on the way out; give it the time.
    for i in $(seq 1 600); do
      alive "$pid" || break
      sleep 0.1
    done
    if alive "$pid"; then
      kill "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$CHAIN/node.pid" "$FIFO" "$CHAIN/port"
}

stop() {
  end_programs
  rm -f "$CHAIN/roads.started"
  rm -rf "$ROADS"
}

# A road (the desktop wallet's or the service's, known by the pid of its
# process) uses the chain: each records itself, and the chain one of them
# started stops when the last of them leaves. A chain started by hand stays.
join() {
  local started
  started=$(started_at "$1")
  [ -n "$started" ] || die "no process $1"
  if ! running; then
    start
    : > "$CHAIN/roads.started"
  fi
  prune_roads
  mkdir -p "$ROADS"
  echo "$started" > "$ROADS/$1"
}

leave() {
  rm -f "$ROADS/$1"
  settle
}

# The gateway on the given port, forwarding to the node.
gateway() {
  start
  if gateway_running; then
    [ "$(cat "$CHAIN/gateway.port")" = "$1" ] && return 0
    kill "$(cat "$CHAIN/gateway.pid")"
  fi
  setsid python3 "$GATEWAY" "$(cat "$CHAIN/port")" "$1" > "$CHAIN/gateway.port" 2> "$CHAIN/gateway.err" 8>&- &
  local pid=$! i
  echo "$pid" > "$CHAIN/gateway.pid"
  for i in $(seq 1 100); do
    whole_line "$CHAIN/gateway.port" > /dev/null && return 0
    # Not gateway_running: until python3 is executed, the pid is a shell's.
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$CHAIN/gateway.err" >&2 || true
  die "the gateway did not start on port $1"
}

# Runs a command under the chain's lock: two roads starting or leaving at
# once see each other.
locked() {
  mkdir -p "$CHAIN"
  ( flock 8; "$@" ) 8> "$CHAIN/roads.lock"
}

# Whether a program holds a loopback port, so that nothing else can bind it.
port_taken() {
  case "$1" in '' | *[!0-9]*) return 1 ;; esac
  python3 -c 'import errno, socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError as e:
    sys.exit(0 if e.errno == errno.EADDRINUSE else 1)
sys.exit(1)' "$1" 2> /dev/null
}

# The service's port among its arguments.
rpc_bind_port() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --rpc-bind-port=*) echo "${1#*=}"; return ;;
      --rpc-bind-port) echo "${2:-}"; return ;;
    esac
    shift
  done
}

# Runs a road's program tied to this script: a signal to the script (TERM,
# INT, HUP) ends the program and then the script, and the program gets TERM
# when the script is killed outright. Bash runs a trap only once its
# foreground child has ended, so the program runs in the background (with the
# script's input, not the /dev/null bash gives it there), and the script
# waits for it. The program gets TERM for every signal: started in the
# background it ignores INT, and both programs end in order on TERM.
road() {
  SIGNALLED=
  setpriv --pdeathsig TERM -- "$@" <&0 &
  PROGRAM=$!
  trap 'pass_on 129' HUP
  trap 'pass_on 130' INT
  trap 'pass_on 143' TERM
  local status=0
  wait "$PROGRAM" || status=$?
  # A trapped signal ends wait early: the program may still be storing its
  # wallet. Once it has ended, its pid is no child of the script's (127).
  while [ -n "$SIGNALLED" ] && [ "$status" != 127 ] && kill -0 "$PROGRAM" 2> /dev/null; do
    status=0
    wait "$PROGRAM" || status=$?
  done
  [ -z "$SIGNALLED" ] || exit "$SIGNALLED"
  return "$status"
}

pass_on() {
  SIGNALLED=$1
  kill -TERM "$PROGRAM" 2> /dev/null || true
}

# A count of seconds as minutes and seconds.
minutes() {
  if [ "$1" -lt 60 ]; then
    echo "$1 s"
  else
    echo "$(($1 / 60)) min $(($1 % 60)) s"
  fi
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
    locked start
    cat "$CHAIN/port"
    ;;
  stop)
    locked stop
    ;;
  join)
    [ $# -eq 2 ] || die "usage: join PID"
    locked join "$2"
    cat "$CHAIN/port"
    ;;
  leave)
    [ $# -eq 2 ] || die "usage: leave PID"
    locked leave "$2"
    ;;
  height)
    ask height
    ;;
  mine)
    [ $# -ge 2 ] || die "usage: mine ADDRESS [ROUNDS]"
    rounds=${3:-1}
    case "$rounds" in '' | *[!0-9]*) die "ROUNDS is a count of rounds, not \"$rounds\"" ;; esac
    rounds=$((10#$rounds))
    patience=${VORN_LOCAL_MINE_WAIT:-1800}
    case "$patience" in '' | *[!0-9]*) die "VORN_LOCAL_MINE_WAIT is a count of seconds, not \"$patience\"" ;; esac
    patience=$((10#$patience))
    # A round at a time, each shown on standard error as it is mined: rounds
    # mined quickly raise the targets, and a long run can take minutes. The
    # node's search for a round's proofs is bounded, so a round it cannot
    # mine yet is asked for again as the clock moves on, until no round has
    # been mined for VORN_LOCAL_MINE_WAIT seconds. Each try is a new draw at
    # the same targets, so with rounds three minutes apart on average ten
    # minutes without one comes every thirty rounds or so; half an hour hardly
    # ever. The answer stays one line: the last height and what the rounds
    # paid, or the node's refusal.
    [ "$rounds" -gt 0 ] || answer=$(ask mine "$2" 0)
    paid=0
    since=$SECONDS
    for ((round = 1; round <= rounds; )); do
      answer=$(ask mine "$2" 1)
      waited=$((SECONDS - since))
      case "$answer" in
        "height "*)
          read -r _ height _ amount <<< "$answer"
          paid=$((paid + amount))
          echo "local-chain: round $round of $rounds mined, height $height" >&2
          answer="height $height amount $paid"
          round=$((round + 1))
          since=$SECONDS
          ;;
        "error round at height "*" not mined")
          if [ "$waited" -ge "$patience" ]; then
            echo "local-chain: no round mined for $(minutes "$waited"), so mining stops" >&2
            break
          fi
          echo "local-chain: round $round of $rounds not mined yet, waiting for the targets to fall" \
            "($(minutes "$waited") so far)" >&2
          # Another second at least: the node's next search is of another time.
          sleep 2
          ;;
        *) break ;;
      esac
    done
    echo "$answer"
    case "$answer" in "height "*) ;; *) exit 1 ;; esac
    ;;
  service)
    shift
    locked join $$
    trap 'locked leave $$' EXIT
    status=0
    # The ring database of the local chain's wallets apart from the user's own.
    XDG_DATA_HOME=$CHAIN/service/data road "$BUILD_DIR/src/wallet_rpc_server/vorn-wallet-rpc" \
      --daemon-address "127.0.0.1:$(cat "$CHAIN/port")" "$@" || status=$?
    # The service says only that it could not bind.
    port=$(rpc_bind_port "$@")
    [ "$status" = 0 ] || ! port_taken "$port" ||
      echo "local-chain: port $port is taken: another --rpc-bind-port moves the service" >&2
    exit "$status"
    ;;
  desktop)
    shift
    port=${VORN_LOCAL_GATEWAY_PORT:-}
    [ -n "$port" ] || die "VORN_LOCAL_GATEWAY_PORT is not set: the port of the gateway the desktop wallet was built" \
      "for (bash scripts/run.sh --local-chain builds and starts it)"
    # The wallet joins the chain a service may run already and leaves it to
    # the service when it closes.
    locked join $$
    trap 'locked leave $$' EXIT
    if ! locked gateway "$port" > /dev/null; then
      ! port_taken "$port" || die "port $port is taken: VORN_LOCAL_GATEWAY_PORT moves the gateway"
      exit 1
    fi
    # Wallets and settings of the local chain apart from the user's own.
    XDG_DATA_HOME=$CHAIN/desktop/data XDG_CONFIG_HOME=$CHAIN/desktop/config road "$BUILD_DIR/src/gui/vorn-wallet" "$@"
    ;;
  gateway)
    [ $# -eq 2 ] || die "usage: gateway PORT"
    locked gateway "$2"
    cat "$CHAIN/gateway.port"
    ;;
  # The holder's own commands.
  hold)
    hold
    ;;
  settle)
    locked settle
    ;;
  *)
    sed -n '5,20p' "$0" | sed 's/^# //' >&2
    exit 2
    ;;
esac
