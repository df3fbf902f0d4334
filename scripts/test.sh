#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
# Ends with CTest's summary; exits non-zero when anything fails.
#   --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
#   --tsan      ThreadSanitizer, in build-tsan/
# With TARGET set, only that target is built and nothing is run.
# A sanitizer build keeps its own folder: its objects cannot mix with the plain ones.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

MODE=plain
case "${1:-}" in
  "") ;;
  --sanitize) MODE=asan ;;
  --tsan) MODE=tsan ;;
  *) echo "usage: $0 [--sanitize | --tsan]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh

JOBS=${JOBS:-$(nproc)}
CONFIGURE=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FAST_BUILD=ON)
case "$MODE" in
  plain)
    BUILD_DIR=${BUILD_DIR:-build}
    ;;
  asan)
    BUILD_DIR=${BUILD_DIR:-build-asan}
    CONFIGURE+=(-DVORN_SANITIZE=ON -DVORN_BENCH=OFF)
    # Leaks are findings too; the suppressions file holds only what the
    # outside libraries leak on their own. Stack use-after-return stays off:
    # its per-thread stacks (11 MB each) do not fit under the address-space
    # limit the thread-pool start-failure test sets in its child.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_init_order=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/sanitizers/lsan.supp:print_suppressions=0}
    ;;
  tsan)
    BUILD_DIR=${BUILD_DIR:-build-tsan}
    CONFIGURE+=(-DVORN_TSAN=ON -DVORN_BENCH=OFF)
    # The suppressions file holds only what uninstrumented outside libraries do.
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/sanitizers/tsan.supp}
    ;;
esac

# No debug information and unity batches: this build is for running the tests.
started=$SECONDS
cmake -S . -B "$BUILD_DIR" "${CONFIGURE[@]}"
if [ -n "${TARGET:-}" ]; then
  exec cmake --build "$BUILD_DIR" -j "$JOBS" --target "$TARGET"
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
# The command's first half; CTest's "Total Test time" below is the second
# (scripts/build_profile.sh shows the first again).
echo "$((SECONDS - started))" > "$BUILD_DIR/test-command-build-seconds"
echo "configure and build: $((SECONDS - started)) s"
cd "$BUILD_DIR"
# One "cores" slot per job, one "waits" slot per job, and twice as many jobs:
# an entry that computes holds a core, one labelled "waits" a waits slot and
# runs beside them, and the waiting ones never take every job while a core is
# free (vorn_test_cores_here in cmake/VornHelpers.cmake).
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}], "waits": [{"id": "0", "slots": %d}]}]}\n' "$JOBS" "$JOBS" > cores.json
# Transparent large pages for what the tests allocate: RandomX reads its
# 256 MiB caches and 2 GiB dataset at random, and on small pages a good part
# of each hash goes on address translation (a light-mode hash takes a third
# less time). Where the kernel offers no such pages nothing changes.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1
# An entry without a time-out of its own gets 600 s, scaled under a sanitizer
# as the entries' own are (VORN_TEST_TIMEOUT_SCALE in cmake/VornHelpers.cmake).
SCALE=$(sed -n 's/^VORN_TEST_TIMEOUT_SCALE:STRING=//p' CMakeCache.txt)
ctest --output-on-failure -j "$((2 * JOBS))" --resource-spec-file cores.json --timeout "$((600 * SCALE))"
