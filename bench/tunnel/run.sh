#!/usr/bin/env bash
# The tunnel command on a long scan: ROWS points (default 100,000) measured on
# the rock surface of a tunnel along a 200-element road, timed through
# `vialtrak run` (read, compute, write, save) against the batch inverse
# command on the same points in the same workbook. Each command runs three
# times, alternating; the best time of each counts. Goal: the tunnel command
# costs no more than 1.5 times the batch inverse.
# Usage: bench/tunnel/run.sh [BUILD_DIR [ROWS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rows=${2:-100000}
vialtrak=$build/cli/vialtrak
generator=$build/bench/batch/make_batch_workbook

cmake --build "$build" --target vialtrak make_batch_workbook -j2 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vialtrak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../measure.sh"

echo "== generating $rows scanned points" >&2
"$generator" tunnel "$rows" "$work/scan.xlsx"

status=0
best_inverse=0 best_tunnel=0
for round in 1 2 3; do
  for tag in FClalpoints TunnelRight; do
    cp "$work/scan.xlsx" "$work/run.xlsx"
    measure "$tag-$round" "$vialtrak" run "$work/run.xlsx" "$tag"
    no_message "$tag-$round" "$tag" || status=1
    case $tag in
      FClalpoints) best_inverse=$(awk -v a="$best_inverse" -v b="$seconds" 'BEGIN { print (a == 0 || b < a) ? b : a }')
                   last=$("$vialtrak" show "$work/run.xlsx" 批量反算 "C$((rows + 2))") ;;
      TunnelRight) best_tunnel=$(awk -v a="$best_tunnel" -v b="$seconds" 'BEGIN { print (a == 0 || b < a) ? b : a }')
                   last=$("$vialtrak" show "$work/run.xlsx" 隧道断面计算 "I$((rows + 2))") ;;
    esac
    # The last row must hold a result.
    if ! [[ $last =~ ^-?[0-9] ]] || [ "$last" = "-1" ]; then
      echo "$tag: no result in the last row: '$last'" >&2
      status=1
    fi
    echo "  round $round, $tag: ${seconds} s, peak $(mebibytes "$kilobytes") MiB" >&2
  done
done

time_ratio=$(ratio "$best_tunnel" "$best_inverse")
goal=$(awk -v r="$time_ratio" 'BEGIN { print (r <= 1.5 ? "met" : "MISSED") }')
printf 'tunnel (TunnelRight), %s points: %.2f s; batch inverse (FClalpoints), same points: %.2f s\n' \
  "$rows" "$best_tunnel" "$best_inverse"
printf '  time ratio tunnel/batch inverse %s (goal <= 1.5: %s)\n' "$time_ratio" "$goal"
[ "$goal" = met ] || status=1
exit $status
