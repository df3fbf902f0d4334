#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds and starts the desktop wallet
# vorn-wallet, which starts the service vorn-wallet-rpc itself.
#   bash scripts/run.sh [WALLET ARGS]       the desktop wallet (--help lists its options)
#   bash scripts/run.sh --service [ARGS]    the service alone, arguments passed to it
#   bash scripts/run.sh --local-chain [WALLET ARGS]
#                                           the desktop wallet on a local chain (scripts/local-chain.sh)
#   bash scripts/run.sh --service --local-chain [ARGS]
#                                           the service on a local chain
# The programs are built in build-run/ (RUN_BUILD_DIR), the local chain's in
# build-local/ (LOCAL_BUILD_DIR), both as scripts/run_config.sh says; JOBS
# limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/run_config.sh
JOBS=${JOBS:-$(nproc)}

bash scripts/install-deps.sh

# The wallet starts the service found beside its own program file.
link_service() {
  local dir=$1
  case "$dir" in /*) ;; *) dir=$PWD/$dir ;; esac
  ln -sf "$dir/src/wallet_rpc_server/vorn-wallet-rpc" "$dir/src/gui/vorn-wallet-rpc"
}

if [ "${1:-}" = "--local-chain" ]; then
  shift
  # A build folder of its own, whose wallet-node endpoint is the local chain's
  # gateway on a loopback port; the plain build keeps the public one.
  LOCAL_BUILD_DIR=${LOCAL_BUILD_DIR:-build-local}
  # Below the range Linux hands out for outgoing connections (32768-60999),
  # where any program may hold a port for a while.
  export VORN_LOCAL_GATEWAY_PORT=${VORN_LOCAL_GATEWAY_PORT:-28700}
  cmake -S . -B "$LOCAL_BUILD_DIR" "${RUN_CONFIGURE[@]}" -DVORN_BENCH=OFF \
    "-DVORN_GATEWAY=http://127.0.0.1:$VORN_LOCAL_GATEWAY_PORT/vorn/mainnet/wallet-node.php"
  cmake --build "$LOCAL_BUILD_DIR" -j "$JOBS" --target "${RUN_PROGRAMS[@]}"
  link_service "$LOCAL_BUILD_DIR"
  BUILD_DIR=$LOCAL_BUILD_DIR exec bash scripts/local-chain.sh desktop "$@"
fi

cmake -S . -B "$RUN_BUILD_DIR" "${RUN_CONFIGURE[@]}"

if [ "${1:-}" = "--service" ]; then
  shift
  if [ "${1:-}" = "--local-chain" ]; then
    shift
    cmake --build "$RUN_BUILD_DIR" -j "$JOBS" --target vorn-wallet-rpc test_node mainnet_staking_chain
    BUILD_DIR=$RUN_BUILD_DIR exec bash scripts/local-chain.sh service "$@"
  fi
  cmake --build "$RUN_BUILD_DIR" -j "$JOBS" --target vorn-wallet-rpc
  exec "$RUN_BUILD_DIR/src/wallet_rpc_server/vorn-wallet-rpc" "$@"
fi

cmake --build "$RUN_BUILD_DIR" -j "$JOBS" --target vorn-wallet vorn-wallet-rpc
link_service "$RUN_BUILD_DIR"
exec "$RUN_BUILD_DIR/src/gui/vorn-wallet" "$@"
