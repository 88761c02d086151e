#!/usr/bin/env bash
# Instructions per write in the writer process (user space, all threads) under callgrind:
# two bursts per kind, the difference of totals divided by the difference of writes.
# Usage: callgrind_writes.sh [SMALL] [LARGE]   (next to rtm_port_bench in the build tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=$here/rtm_port_bench
small=${1:-500}
large=${2:-1500}
work=$(mktemp -d)
trap 'kill $reader 2>/dev/null || true; rm -rf "$work"' EXIT

"$bench" reader "$work/ior" >/dev/null &
reader=$!

total() {  # kind writes
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.$1.$2" "$bench" writer "$work/ior" "$2" "$1" \
    >/dev/null 2>"$work/log.$1.$2"
  sed -n 's/^summary: //p' "$work/cg.$1.$2"
}

for kind in floor port; do
  a=$(total $kind "$small")
  b=$(total $kind "$large")
  echo "$kind: $(( (b - a) / (large - small) )) instructions per call ($small: $a, $large: $b)"
done
