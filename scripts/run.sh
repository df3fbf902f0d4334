#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds and starts the desktop wallet
# vorn-wallet, which starts the service vorn-wallet-rpc itself.
#   bash scripts/run.sh [WALLET ARGS]       the desktop wallet (--help lists its options)
#   bash scripts/run.sh --service [ARGS]    the service alone, arguments passed to it
#   bash scripts/run.sh --local-chain [WALLET ARGS]
#                                           the desktop wallet on a local chain (scripts/local-chain.sh)
#   bash scripts/run.sh --service --local-chain [ARGS]
#                                           the service on a local chain
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The wallet starts the service found beside its own program file.
link_service() {
  ln -sf "$PWD/$1/src/wallet_rpc_server/vorn-wallet-rpc" "$1/src/gui/vorn-wallet-rpc"
}

if [ "${1:-}" = "--local-chain" ]; then
  shift
  # A build folder of its own, whose wallet-node endpoint is the local chain's
  # gateway on a loopback port; the plain build keeps the public one.
  LOCAL_BUILD_DIR=${LOCAL_BUILD_DIR:-build-local}
  # Below the range Linux hands out for outgoing connections (32768-60999),
  # where any program may hold a port for a while.
  export VORN_LOCAL_GATEWAY_PORT=${VORN_LOCAL_GATEWAY_PORT:-28700}
  cmake -S . -B "$LOCAL_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BENCH=OFF \
    "-DVORN_GATEWAY=http://127.0.0.1:$VORN_LOCAL_GATEWAY_PORT/vorn/mainnet/wallet-node.php"
  cmake --build "$LOCAL_BUILD_DIR" -j "$(nproc)" --target vorn-wallet vorn-wallet-rpc test_node mainnet_staking_chain
  link_service "$LOCAL_BUILD_DIR"
  BUILD_DIR=$LOCAL_BUILD_DIR exec bash scripts/local-chain.sh desktop "$@"
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [ "${1:-}" = "--service" ]; then
  shift
  if [ "${1:-}" = "--local-chain" ]; then
    shift
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target vorn-wallet-rpc test_node mainnet_staking_chain
    BUILD_DIR=$BUILD_DIR exec bash scripts/local-chain.sh service "$@"
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target vorn-wallet-rpc
  exec "$BUILD_DIR/src/wallet_rpc_server/vorn-wallet-rpc" "$@"
fi

cmake --build "$BUILD_DIR" -j "$(nproc)" --target vorn-wallet vorn-wallet-rpc
link_service "$BUILD_DIR"
exec "$BUILD_DIR/src/gui/vorn-wallet" "$@"
