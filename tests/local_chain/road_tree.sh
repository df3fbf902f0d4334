# The README's roads in a tree laid out like a fresh clone, for the tests
# that source this file after setting SOURCE (the source folder), BUILD (the
# build folder, whose programs are linked into the tree; nothing is built) and
# NAME (of the work folder beside the build). The desktop wallet is a stand-in
# that stays open until told to close: its own road to the chain is the
# gateway, which the tests ask as it would.
# The defaults the README gives, whatever the suite sets.
unset BUILD_DIR VORN_LOCAL_CHAIN LOCAL_BUILD_DIR RUN_BUILD_DIR
# Beside the build, so the programs can be linked rather than copied.
WORK=$(mktemp -d "$BUILD/$NAME.XXXXXX")
TREE=$WORK/tree
CHAIN=$TREE/local-chain
# Below the kernel's ephemeral range, where another test's connection may
# take a port between the probe and the bind.
free_port() { PYTHONPATH="$SOURCE/tests/common" python3 -c 'from free_port import free_port; print(free_port())'; }
export VORN_LOCAL_GATEWAY_PORT
VORN_LOCAL_GATEWAY_PORT=$(free_port)
RPC_PORT=$(free_port)
while [ "$RPC_PORT" = "$VORN_LOCAL_GATEWAY_PORT" ]; do RPC_PORT=$(free_port); done
export DESKTOP_STATE=$WORK/desktop
DESKTOP_PID=
SERVICE_PID=
# Every road started, each the leader of a process group of its own that the
# test ends whole, also when the road itself has gone; and other processes of
# the test's own.
ROADS_STARTED=()
OWN_PIDS=()

cleanup() {
  local status=$? pid
  for pid in "${ROADS_STARTED[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  # What a road that failed its test leaves of its group has no more time.
  for pid in "${ROADS_STARTED[@]}"; do
    ends_within "$pid" 10 || true
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for pid in "${OWN_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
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
source "$SOURCE/scripts/whole_line.sh"

# A program of the suite's build in the tree: linked under a path of its own,
# so each build folder's node is a program of its own as in a real clone.
place() {
  mkdir -p "$(dirname "$2")"
  ln "$BUILD/$1" "$2" 2>/dev/null || cp "$BUILD/$1" "$2"
}
mkdir -p "$TREE/scripts" "$WORK/bin" "$DESKTOP_STATE"
cp "$SOURCE/scripts/run.sh" "$SOURCE/scripts/run_config.sh" "$SOURCE/scripts/local-chain.sh" \
  "$SOURCE/scripts/whole_line.sh" "$SOURCE/scripts/local_gateway.py" "$TREE/scripts/"
# The packages are installed and the programs built already.
printf '#!/bin/sh\nexit 0\n' > "$TREE/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' > "$WORK/bin/cmake"
chmod +x "$WORK/bin/cmake"
export PATH=$WORK/bin:$PATH
# The run command's two folders; build/ holds only the test command's chain.
for dir in build-run build-local; do
  place tests/support/test_node "$TREE/$dir/tests/support/test_node"
  place src/wallet_rpc_server/vorn-wallet-rpc "$TREE/$dir/src/wallet_rpc_server/vorn-wallet-rpc"
done
mkdir -p "$TREE/build"
ln -s "$BUILD/fixtures" "$TREE/build/fixtures"
mkdir -p "$TREE/build-local/src/gui"
cat > "$TREE/build-local/src/gui/vorn-wallet" <<'EOF'
#!/usr/bin/env bash
echo "$XDG_DATA_HOME" > "$DESKTOP_STATE/data_home"
echo $$ > "$DESKTOP_STATE/pid"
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
# test's port; its wallet folder is the tree's, as written.
readme_service_command() {
  python3 - "$SOURCE/README.md" "$RPC_PORT" <<'EOF'
import re, sys
text, port = open(sys.argv[1]).read(), sys.argv[2]
section = text.split("\n## The service through curl\n", 1)[1].split("\n## ", 1)[0]
found = re.search(r"`(bash scripts/run\.sh --service --local-chain [^`]*)`", section)
if not found:
    sys.exit("no service command in the README")
print(" ".join(found.group(1).split()).replace("18083", port))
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
alive() { [ -e "/proc/$1" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" != Z ]; }
# Waits up to $2 seconds for process $1 to end.
ends_within() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    alive "$1" || return 0
    sleep 0.1
  done
  ! alive "$1"
}
# Whether a program holds a loopback port.
port_taken() {
  ! python3 -c 'import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))' "$1" 2>/dev/null
}

DESKTOP_COMMAND=$(readme_block "## Try it on a local chain" | grep 'run.sh --local-chain' | sed 's/ *#.*//')
SERVICE_COMMAND=$(readme_service_command)
[ -n "$DESKTOP_COMMAND" ] && [ "$(wc -l <<< "$DESKTOP_COMMAND")" = 1 ] || fail "the README's first command: $DESKTOP_COMMAND"

# A road's command from the tree, as from a terminal of its own: in a session
# of its own, and with INT and QUIT not ignored as bash ignores them for what
# it starts in the background.
start_road() {
  python3 -c 'import os, signal, sys
for s in (signal.SIGINT, signal.SIGQUIT):
    signal.signal(s, signal.SIG_DFL)
os.setsid()
os.execvp("bash", ["bash", "-c", "cd \"$1\" && eval \"exec $2\"", "_"] + sys.argv[1:])' \
    "$TREE" "$1" > "$WORK/$2.log" 2>&1 &
  ROADS_STARTED+=($!)
}
# The desktop road; its program's pid in DESKTOP_PROGRAM.
start_desktop() {
  rm -f "$DESKTOP_STATE/pid" "$DESKTOP_STATE/up"
  start_road "$DESKTOP_COMMAND" desktop
  DESKTOP_PID=$!
  for _ in $(seq 1 1500); do
    [ -e "$DESKTOP_STATE/up" ] && break
    alive "$DESKTOP_PID" || fail "the desktop road ended"
    sleep 0.2
  done
  [ -e "$DESKTOP_STATE/up" ] || fail "the desktop wallet did not start"
  DESKTOP_PROGRAM=$(cat "$DESKTOP_STATE/pid")
}
close_desktop() {
  touch "$DESKTOP_STATE/quit"
  wait "$DESKTOP_PID" || fail "the desktop road ended badly"
  DESKTOP_PID=
}
service_answers() {
  curl -s -o /dev/null "http://127.0.0.1:$RPC_PORT/json_rpc" -d '{"jsonrpc":"2.0","id":"0","method":"get_version"}'
}
# The service road once it answers; its program's pid in SERVICE_PROGRAM.
start_service() {
  start_road "$SERVICE_COMMAND" service
  SERVICE_PID=$!
  for _ in $(seq 1 600); do
    service_answers && break
    alive "$SERVICE_PID" || fail "the service road ended"
    sleep 0.2
  done
  service_answers || fail "the service does not answer"
  SERVICE_PROGRAM=$(pgrep -P "$SERVICE_PID" -x vorn-wallet-rpc) || fail "the service road runs no service"
}
