#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the service and starts it.
# Arguments are passed to the service.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)"

SERVICE="$BUILD_DIR/src/wallet/vorn-wallet-rpc"
if [ ! -x "$SERVICE" ]; then
  echo "vorn-wallet-rpc is not built yet: this tree has the libraries below it only."
  echo "Everything that exists was built in $BUILD_DIR; run scripts/test.sh to test it."
  exit 0
fi
exec "$SERVICE" "$@"
