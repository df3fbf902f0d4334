#!/usr/bin/env bash
# scripts/local-chain.sh against stand-ins for the node and the gateway, which
# answer as told: no chain is built and nothing is mined.
#   stub_node_test.sh SOURCE_DIR CASE
#   ports   the node's port and the gateway's, each written in two parts a
#           second apart, are read whole
set -euo pipefail
SOURCE=$1
CASE=$2
WORK=$(mktemp -d)
TREE=$WORK/tree
export VORN_LOCAL_CHAIN=$WORK/chain
unset BUILD_DIR VORN_LOCAL_MINE_WAIT
# What the node answers to mine, a line a command; the last one stays.
export STUB_ANSWERS=$WORK/answers
SCRIPT=$TREE/scripts/local-chain.sh

cleanup() {
  bash "$SCRIPT" stop 2> /dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$TREE/scripts" "$TREE/build/tests/support" "$VORN_LOCAL_CHAIN/chain/lmdb"
cp "$SOURCE/scripts/local-chain.sh" "$SOURCE/scripts/whole_line.sh" "$TREE/scripts/"
# A chain is there already: none is copied or built.
: > "$VORN_LOCAL_CHAIN/chain/lmdb/data.mdb"
# The script knows its node by the scenario as its first argument: the
# stand-in becomes a process that shows it so, while a child of its own
# writes the port and answers the commands, and ends it when they end.
cat > "$TREE/build/tests/support/test_node" << 'EOF'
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
chmod +x "$TREE/build/tests/support/test_node"
cat > "$TREE/scripts/local_gateway.py" << 'EOF'
import sys, time
sys.stdout.write("287")
sys.stdout.flush()
time.sleep(1)
sys.stdout.write("02\n")
sys.stdout.flush()
time.sleep(600)
EOF

case "$CASE" in
  ports)
    [ "$(bash "$SCRIPT" start)" = 28051 ] || fail "the node's port is not read whole"
    [ "$(bash "$SCRIPT" gateway 0)" = 28702 ] || fail "the gateway's port is not read whole"
    ;;
  *)
    fail "no case $CASE"
    ;;
esac
echo "ok"
