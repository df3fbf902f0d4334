#!/usr/bin/env bash
# After a build: the 20 slowest compile steps and the summed compile time, read
# from Ninja's log, so that the next heavy header is found quickly.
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
