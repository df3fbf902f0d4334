#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds and starts the desktop wallet
# vorn-wallet, which starts the service vorn-wallet-rpc itself.
#   bash scripts/run.sh [WALLET ARGS]       the desktop wallet (--help lists its options)
#   bash scripts/run.sh --service [ARGS]    the service alone, arguments passed to it
#   bash scripts/run.sh --service --local-chain [ARGS]
#                                           the service on a local chain (scripts/local-chain.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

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
# The wallet starts the service found beside its own program file.
ln -sf "$PWD/$BUILD_DIR/src/wallet_rpc_server/vorn-wallet-rpc" "$BUILD_DIR/src/gui/vorn-wallet-rpc"
exec "$BUILD_DIR/src/gui/vorn-wallet" "$@"
