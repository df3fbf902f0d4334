#!/usr/bin/env bash
# How the README's roads end, started with the README's own commands in a
# tree laid out like a fresh clone (road_tree.sh):
#   road_ends_test.sh SOURCE_DIR BUILD_DIR CASE
#   signals     TERM, INT and HUP to each road's script, Ctrl-C and a closed
#               terminal end its program and then the script within seconds,
#               whichever road goes first
#   killed      a road's script killed outright takes its program with it; its
#               record goes, and the chain stops when it was the last road; the
#               service starts again on its port
#   restarted   a node that ended on its own is started anew by the next road
#               and keeps the roads still running
#   ports       a port already taken is named with the setting that moves it
set -euo pipefail
SOURCE=$1
BUILD=$2
CASE=$3
NAME=road_ends
source "$(dirname "$0")/road_tree.sh"

# A signal to a road's script, or with "group" to all its processes as Ctrl-C
# in a terminal sends it: the script ends within 5 s, after its program, with
# the status of a script the signal ended.
signal_road() {
  local road=$1 program=$2 signal=$3 status=0
  if [ "${4:-}" = group ]; then
    kill "-$signal" -- "-$road"
  else
    kill "-$signal" "$road"
  fi
  ends_within "$road" 5 || fail "the road still runs 5 s after $signal"
  ! alive "$program" || fail "the road's program outlived it after $signal"
  wait "$road" || status=$?
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "the road ended with $status after $signal"
}

# The chain's node, holder and gateway, while it runs.
chain_processes() { cat "$CHAIN/node.pid" "$CHAIN/holder.pid" "$CHAIN/gateway.pid" 2>/dev/null || true; }

# The chain stops within 10 s of its last road: the processes it had ($1)
# end, and its records go.
chain_stops() {
  local pid
  for pid in $1; do
    ends_within "$pid" 10 || fail "$(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline") outlived the last road $2"
  done
  for _ in $(seq 1 50); do
    [ -e "$CHAIN/node.pid" ] || [ -e "$CHAIN/roads" ] || return 0
    sleep 0.1
  done
  fail "the chain's records outlived the last road $2"
}

# Whether the chain records the road of a script.
recorded() { [ -f "$CHAIN/roads/$1" ]; }

case "$CASE" in
  signals)
    for signal in TERM INT HUP; do
      start_desktop
      start_service
      NODE=$(node_pid)
      CHAIN_PROCESSES=$(chain_processes)
      if [ "$signal" = INT ]; then
        signal_road "$DESKTOP_PID" "$DESKTOP_PROGRAM" "$signal"
        DESKTOP_PID=
        alive "$NODE" || fail "the desktop road's $signal ended the service's chain"
        service_answers || fail "the desktop road's $signal ended the service"
        signal_road "$SERVICE_PID" "$SERVICE_PROGRAM" "$signal"
        SERVICE_PID=
      else
        signal_road "$SERVICE_PID" "$SERVICE_PROGRAM" "$signal"
        SERVICE_PID=
        ! port_taken "$RPC_PORT" || fail "the service's port is still taken after $signal"
        alive "$NODE" || fail "the service road's $signal ended the desktop's chain"
        gateway_height > /dev/null || fail "the service road's $signal ended the desktop's gateway"
        signal_road "$DESKTOP_PID" "$DESKTOP_PROGRAM" "$signal"
        DESKTOP_PID=
      fi
      chain_stops "$CHAIN_PROCESSES" "after $signal"
    done
    # Ctrl-C in each road's terminal, and the terminal closed: the program
    # has the signal too, unless it ignores it.
    for signal in INT HUP; do
      start_desktop
      start_service
      CHAIN_PROCESSES=$(chain_processes)
      signal_road "$SERVICE_PID" "$SERVICE_PROGRAM" "$signal" group
      SERVICE_PID=
      signal_road "$DESKTOP_PID" "$DESKTOP_PROGRAM" "$signal" group
      DESKTOP_PID=
      chain_stops "$CHAIN_PROCESSES" "after $signal to the whole road"
    done
    ;;
  killed)
    start_service
    result create_wallet 'r' '{"filename":"kept","password":"","language":"English"}' > /dev/null
    CHAIN_PROCESSES=$(chain_processes)
    kill -KILL "$SERVICE_PID"
    wait "$SERVICE_PID" || true
    SERVICE_PID=
    ends_within "$SERVICE_PROGRAM" 10 || fail "the service outlived its road's kill -9 by 10 s"
    ! port_taken "$RPC_PORT" || fail "the service's port is still taken after its road's kill -9"
    chain_stops "$CHAIN_PROCESSES" "(the service road's kill -9)"
    # The same command on the same port works, and opens the wallet made before.
    start_service
    result open_wallet 'r' '{"filename":"kept","password":""}' > /dev/null
    # The desktop road killed outright beside it: its wallet ends, its record
    # goes, and the service's chain stays.
    start_desktop
    NODE=$(node_pid)
    CHAIN_PROCESSES=$(chain_processes)
    recorded "$DESKTOP_PID" || fail "the desktop road is not recorded"
    kill -KILL "$DESKTOP_PID"
    wait "$DESKTOP_PID" || true
    ends_within "$DESKTOP_PROGRAM" 10 || fail "the desktop wallet outlived its road's kill -9 by 10 s"
    for _ in $(seq 1 50); do
      recorded "$DESKTOP_PID" || break
      sleep 0.1
    done
    ! recorded "$DESKTOP_PID" || fail "the record of the desktop road killed outright stays"
    DESKTOP_PID=
    recorded "$SERVICE_PID" || fail "the service road's record went with the desktop's"
    alive "$NODE" || fail "the desktop road's kill -9 ended the service's chain"
    service_answers || fail "the desktop road's kill -9 ended the service"
    kill -KILL "$SERVICE_PID"
    wait "$SERVICE_PID" || true
    SERVICE_PID=
    ends_within "$SERVICE_PROGRAM" 10 || fail "the service outlived its road's second kill -9 by 10 s"
    chain_stops "$CHAIN_PROCESSES" "(both roads killed)"
    ;;
  restarted)
    start_desktop
    OLD_NODE=$(node_pid)
    kill -KILL "$OLD_NODE"
    ends_within "$OLD_NODE" 10 || fail "the node does not end"
    start_service
    NODE=$(node_pid)
    CHAIN_PROCESSES=$(chain_processes)
    [ "$NODE" != "$OLD_NODE" ] || fail "no new node"
    recorded "$DESKTOP_PID" || fail "the new node dropped the desktop road's record"
    result create_wallet 'r' '{"filename":"open","password":"","language":"English"}' > /dev/null
    # The service closes: the desktop still runs, so the chain stays.
    result stop_wallet 'r' > /dev/null
    wait "$SERVICE_PID" || fail "the service road ended badly"
    SERVICE_PID=
    alive "$NODE" || fail "closing the service ended the chain of the desktop road still running"
    close_desktop
    chain_stops "$CHAIN_PROCESSES" "after the restart"
    ;;
  ports)
    # A listener of the test's own on two ports it takes itself: a port
    # probed free and let go may be another program's by the time it binds.
    python3 -c 'import socket, sys, time
sockets = []
for _ in range(2):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen()
    sockets.append(s)
sys.stdout.write("%d %d\n" % tuple(s.getsockname()[1] for s in sockets))
sys.stdout.flush()
time.sleep(600)' > "$WORK/listener.log" &
    OWN_PIDS+=($!)
    LISTENING=
    for _ in $(seq 1 300); do
      LISTENING=$(whole_line "$WORK/listener.log") && break
      sleep 0.1
    done
    [ -n "$LISTENING" ] || fail "the test's listener did not start"
    read -r RPC_PORT VORN_LOCAL_GATEWAY_PORT <<< "$LISTENING"
    SERVICE_COMMAND=$(readme_service_command)
    port_taken "$RPC_PORT" && port_taken "$VORN_LOCAL_GATEWAY_PORT" || fail "the test's listener did not start"
    # Each road fails at once, names its port and the setting, and leaves no chain.
    for road in service desktop; do
      if [ "$road" = service ]; then
        command=$SERVICE_COMMAND port=$RPC_PORT setting=--rpc-bind-port
      else
        command=$DESKTOP_COMMAND port=$VORN_LOCAL_GATEWAY_PORT setting=VORN_LOCAL_GATEWAY_PORT
      fi
      status=0
      # A road that hangs fails the case; a sanitizer build's start is slower.
      timeout $((300 * ${VORN_TEST_TIME_SCALE:-1})) bash -c 'cd "$1" && eval "exec $2"' _ "$TREE" "$command" > "$WORK/$road.log" 2>&1 || status=$?
      [ "$status" = 1 ] || fail "the $road road on a taken port ended with $status"
      grep -q "port $port is taken: .*$setting" "$WORK/$road.log" ||
        fail "the $road road does not name port $port and $setting: $(cat "$WORK/$road.log")"
      ! grep -q "No such file" "$WORK/$road.log" || fail "the $road road's error: $(cat "$WORK/$road.log")"
      [ ! -e "$CHAIN/node.pid" ] || fail "the chain outlived the $road road that failed"
    done
    [ ! -e "$DESKTOP_STATE/up" ] || fail "the desktop wallet started without its gateway"
    ;;
  *)
    fail "no case $CASE"
    ;;
esac
echo "ok"
