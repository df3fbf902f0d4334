#!/usr/bin/env bash
# scripts/local-chain.sh against stand-ins for the node and the gateway, which
# answer as told: no chain is built and nothing is mined.
#   stub_node_test.sh SOURCE_DIR CASE
#   ports   the node's port and the gateway's, each written in two parts a
#           second apart, are read whole
#   mine    a round the node cannot mine yet is asked for again, each try on
#           a line of its own, until it is mined; another refusal ends mine at
#           once; no round mined for VORN_LOCAL_MINE_WAIT seconds ends it; and
#           Ctrl-C during the wait ends it at once
set -euo pipefail
SOURCE=$1
CASE=$2
WORK=$(mktemp -d)
TREE=$WORK/tree
export VORN_LOCAL_CHAIN=$WORK/chain
unset BUILD_DIR RUN_BUILD_DIR VORN_LOCAL_MINE_WAIT
# What the node answers to mine, a line a command; the last one stays.
export STUB_ANSWERS=$WORK/answers
SCRIPT=$TREE/scripts/local-chain.sh

cleanup() {
  bash "$SCRIPT" stop 2> /dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$TREE/scripts" "$TREE/build-run/tests/support" "$VORN_LOCAL_CHAIN/chain/lmdb"
cp "$SOURCE/scripts/local-chain.sh" "$SOURCE/scripts/whole_line.sh" "$TREE/scripts/"
# A chain is there already: none is copied or built.
: > "$VORN_LOCAL_CHAIN/chain/lmdb/data.mdb"
# The script knows its node by the scenario as its first argument: the
# stand-in becomes a process that shows it so, while a child of its own
# writes the port and answers the commands, and ends it when they end.
cat > "$TREE/build-run/tests/support/test_node" << 'EOF'
#!/usr/bin/env bash
(
  printf 280
  sleep 1
  printf '51\n'
  while read -r command _; do
    case "$command" in
      mine)
        head -n 1 "$STUB_ANSWERS"
        [ "$(wc -l < "$STUB_ANSWERS")" -le 1 ] || sed -i 1d "$STUB_ANSWERS"
        ;;
      *) echo "unknown command" ;;
    esac
  done
  kill $$
) <&0 &
exec tail "$1" -n 0 -f
EOF
chmod +x "$TREE/build-run/tests/support/test_node"
cat > "$TREE/scripts/local_gateway.py" << 'EOF'
import sys, time
sys.stdout.write("287")
sys.stdout.flush()
time.sleep(1)
sys.stdout.write("02\n")
sys.stdout.flush()
time.sleep(600)
EOF

# Runs mine for two rounds with the node's answers given; its status, output
# and errors in $WORK/mine.{status,out,err}.
mine() {
  printf '%s\n' "$@" > "$STUB_ANSWERS"
  local status=0
  bash "$SCRIPT" mine ADDRESS 2 > "$WORK/mine.out" 2> "$WORK/mine.err" || status=$?
  echo "$status" > "$WORK/mine.status"
}
# Whether the last mine ended with status $1 and answer $2, and its errors
# match the lines of the Python pattern $3.
mined() {
  [ "$(cat "$WORK/mine.status")" = "$1" ] && [ "$(cat "$WORK/mine.out")" = "$2" ] &&
    python3 -c 'import re, sys; sys.exit(not re.fullmatch(sys.argv[1], open(sys.argv[2]).read()))' "$3" "$WORK/mine.err"
}
mine_log() { echo "status $(cat "$WORK/mine.status"), out $(cat "$WORK/mine.out"), err $(cat "$WORK/mine.err")"; }

NOT_MINED="error round at height 10 not mined"
WAITING='local-chain: round 1 of 2 not mined yet, waiting for the targets to fall \(\d+ s so far\)\n'

case "$CASE" in
  ports)
    [ "$(bash "$SCRIPT" start)" = 28051 ] || fail "the node's port is not read whole"
    [ "$(bash "$SCRIPT" gateway 0)" = 28702 ] || fail "the gateway's port is not read whole"
    ;;
  mine)
    bash "$SCRIPT" start > /dev/null
    mine "$NOT_MINED" "$NOT_MINED" "height 13 amount 7" "height 16 amount 8"
    mined 0 "height 16 amount 15" "($WAITING){2}local-chain: round 1 of 2 mined, height 13
local-chain: round 2 of 2 mined, height 16
" || fail "mining past two rounds not mined yet: $(mine_log)"
    # Any other answer is a refusal: mine ends at once with it.
    for refusal in "bad address" "error round at height 10 refused" "error the store lost block 9"; do
      mine "height 13 amount 7" "$refusal"
      mined 1 "$refusal" 'local-chain: round 1 of 2 mined, height 13\n' || fail "the refusal \"$refusal\": $(mine_log)"
    done
    # No round mined for a while: mine ends with the node's answer.
    export VORN_LOCAL_MINE_WAIT=3
    mine "$NOT_MINED"
    mined 1 "$NOT_MINED" "($WAITING)+local-chain: no round mined for [3-9] s, so mining stops
" || fail "giving up after VORN_LOCAL_MINE_WAIT: $(mine_log)"
    unset VORN_LOCAL_MINE_WAIT
    # Ctrl-C during the wait, to the whole command as a terminal sends it.
    printf '%s\n' "$NOT_MINED" > "$STUB_ANSWERS"
    python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp("bash", ["bash"] + sys.argv[1:])' "$SCRIPT" mine ADDRESS 2 > /dev/null 2> "$WORK/mine.err" &
    MINE=$!
    # Up to 30 s: on a machine busy with other entries the script's start alone
    # has taken over 10 s; the loop ends as soon as the line is there.
    for _ in $(seq 1 300); do
      grep -q "waiting for the targets" "$WORK/mine.err" && break
      sleep 0.1
    done
    grep -q "waiting for the targets" "$WORK/mine.err" || fail "mine does not wait: $(cat "$WORK/mine.err")"
    kill -INT -- "-$MINE"
    for _ in $(seq 1 20); do
      kill -0 "$MINE" 2> /dev/null || break
      sleep 0.1
    done
    ! kill -0 "$MINE" 2> /dev/null || fail "mine still waits 2 s after Ctrl-C"
    status=0
    wait "$MINE" || status=$?
    [ "$status" = 130 ] || fail "mine ended with $status after Ctrl-C"
    ;;
  *)
    fail "no case $CASE"
    ;;
esac
echo "ok"
