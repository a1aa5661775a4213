#!/usr/bin/env bash
# PiToElements end to end: a workbook whose sheet 交点法 holds PIS PIs
# (default 10,000) of the road of pi_table_bench, read, converted and
# written back with its 40,000 line elements by `vialtrak run`, the .xlsx
# read and saved included. Goal: well under a second for the command itself
# (the status line's milliseconds), a few seconds with the workbook's I/O.
# Usage: bench/pi_table/run.sh [BUILD_DIR [PIS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
pis=${2:-10000}
vialtrak="$build/cli/vialtrak"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/measure.sh"

awk -v pis="$pis" 'BEGIN {
  srand(11); pi = atan2(0, -1); x = 3000000; y = 500000; h = 0.7
  printf "交点法\tU2\t1000\n交点法\tA3\tQD\n交点法\tB3\t%.3f\n交点法\tC3\t%.3f\n", x, y
  for (i = 0; i <= pis; i++) {
    x += 1000 * cos(h); y += 1000 * sin(h); r = 4 + i
    printf "交点法\tA%d\t%s\n交点法\tB%d\t%.3f\n交点法\tC%d\t%.3f\n", r, (i == pis ? "ZD" : "JD" (i + 1)), r, x, r, y
    if (i == pis) break
    t = (20 + 20 * rand()) * pi / 180; h += (i % 2 == 0 ? t : -t)
    printf "交点法\tD%d\t%.1f\n交点法\tE%d\t%.1f\n交点法\tF%d\t%.1f\n", r, 500 + 400 * rand(), r, 60 + 60 * rand(), r, 60 + 60 * rand()
  }
}' >"$work/pi.tsv"
"$vialtrak" new "$work/pi.xlsx" >/dev/null
"$vialtrak" fill "$work/pi.xlsx" "$work/pi.tsv" >/dev/null

measure run "$vialtrak" run "$work/pi.xlsx" PiToElements
grep -q "^消息框.*交点法转线元完成" "$work/run.out" || { cat "$work/run.out" >&2; exit 1; }
command_ms=$(sed -n 's/^状态栏: \[2\/2\]计算完成,用时(\([0-9]*\))毫秒$/\1/p' "$work/run.out")
echo "PiToElements, $pis PIs: the command ${command_ms} ms; vialtrak run with the workbook's I/O ${seconds} s, $(mebibytes "$kilobytes") MiB"
