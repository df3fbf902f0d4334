#!/usr/bin/env bash
# After a build: the 20 slowest compile steps, the summed compile time and its
# share by kind of target, read from Ninja's log, so that the next heavy
# header is found quickly; and how long scripts/test.sh took to configure and
# build there, the test command's first half (CTest's "Total Test time" at the
# end of its run is the second).
#   scripts/build_profile.sh [BUILD_DIR]   (default: $BUILD_DIR, else build)
# Figures mean something after a build from clean with ccache off
# (CCACHE_DISABLE=1): a cache hit logs a few milliseconds. Ninja appends to its
# log on every build; the last entry of each output is the one counted.
set -euo pipefail

DIR=${1:-${BUILD_DIR:-build}}
LOG=$DIR/.ninja_log
if [[ ! -f $LOG ]]; then
  echo "no Ninja log at $LOG: build first" >&2
  exit 1
fi

# Fields: start ms, end ms, mtime, output, command hash. Prints "ms<TAB>output"
# for every output, last entry winning.
steps=$(awk -F'\t' '/^#/ || NF < 5 { next } { ms[$4] = $2 - $1 } END { for (o in ms) printf "%d\t%s\n", ms[o], o }' "$LOG")
compiles=$(grep -E $'\t.*\\.o(bj)?$' <<< "$steps" || true)

echo "slowest compile steps (seconds, output):"
# awk stops printing, not reading: head would close the pipe on a long list and
# pipefail would end the script there.
sort -rn <<< "$compiles" | awk -F'\t' 'NF == 2 && ++n <= 20 { printf "%8.1f  %s\n", $1 / 1000, $2 }'
awk -F'\t' -v compiles="$compiles" '
  BEGIN {
    n = split(compiles, lines, "\n")
    for (i = 1; i <= n; i++) if (split(lines[i], f, "\t") == 2) { count++; total += f[1] }
  }
  NF == 2 && $2 !~ /\.o(bj)?$/ { other += $1 }
  END {
    printf "compile steps: %d, summed compile time: %.1f s (%.1f min)\n", count, total / 1000, total / 60000
    printf "other steps (links, archives, generators): %.1f s\n", other / 1000
  }' <<< "$steps"
# By the folder a step's output lands in: the desktop wallet's test programs
# and libraries apart from the others, the older-form fixture generator apart
# from the test programs.
echo "compile time by kind:"
awk -F'\t' '
  NF != 2 || $2 !~ /\.o(bj)?$/ { next }
  {
    kind = "other (precompiled-header donors, tools)"
    if ($2 ~ /^tests\/gui\//) kind = "desktop wallet test programs"
    else if ($2 ~ /^tests\/legacy_forms\/CMakeFiles\/legacy_make_fixtures\.dir\//) kind = "older-form fixture generator"
    else if ($2 ~ /^tests\//) kind = "test programs"
    else if ($2 ~ /^bench\//) kind = "benchmarks"
    else if ($2 ~ /^src\/gui\//) kind = "desktop wallet libraries"
    else if ($2 ~ /^(src|contrib)\//) kind = "libraries"
    s[kind] += $1
    n[kind]++
  }
  END { for (k in s) printf "%8.1f s  %4d steps  %s\n", s[k] / 1000, n[k], k }' <<< "$steps" | sort -rn
if [[ -f $DIR/test-command-build-seconds ]]; then
  echo "configure and build in scripts/test.sh: $(cat "$DIR/test-command-build-seconds") s"
fi
