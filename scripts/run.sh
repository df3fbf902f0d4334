#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the service and starts it.
# Arguments are passed to the service.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target vorn-wallet-rpc

exec "$BUILD_DIR/src/wallet_rpc_server/vorn-wallet-rpc" "$@"
