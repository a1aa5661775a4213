#!/usr/bin/env bash
# A command on a long list of measured points, timed through `vialtrak run`
# (read, compute, write, save) against the batch inverse command on the same
# points in the same workbook, which make_batch_workbook KIND writes onto
# both sheets. Each command runs three times, alternating; the best time of
# each counts. Goal: the command costs no more than GOAL times the batch
# inverse. The last row must hold a result: column COLUMN of the last point
# on SHEET, whose points start in row FIRST_ROW. Beside the whole runs it
# shows the commands' own times from their final status texts (reading,
# computing and writing the cells, without opening and saving the file).
# Usage: bench/against_inverse.sh KIND TAG SHEET COLUMN FIRST_ROW GOAL TITLE [BUILD_DIR [ROWS]]
set -euo pipefail
kind=$1 tag=$2 sheet=$3 column=$4 first_row=$5 goal_ratio=$6 title=$7
root=$(cd "$(dirname "$0")/.." && pwd)
build=${8:-$root/build}
rows=${9:-100000}
vialtrak=$build/cli/vialtrak
generator=$build/bench/batch/make_batch_workbook

cmake --build "$build" --target vialtrak make_batch_workbook -j2 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vialtrak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/measure.sh"

echo "== generating $rows points ($kind)" >&2
"$generator" "$kind" "$rows" "$work/points.xlsx"

status=0
best_inverse=0 best_command=0 own_inverse=0 own_command=0
# The milliseconds of the final status text of the run NAME.
own_time() { sed -n 's/.*用时(\([0-9]*\))毫秒.*/\1/p' "$work/$1.out" | tail -n 1; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == 0 || b < a) ? b : a }'; }
for round in 1 2 3; do
  for name in FClalpoints "$tag"; do
    cp "$work/points.xlsx" "$work/run.xlsx"
    measure "$name-$round" "$vialtrak" run "$work/run.xlsx" "$name"
    no_message "$name-$round" "$name" || status=1
    if [ "$name" = FClalpoints ]; then
      best_inverse=$(best "$best_inverse" "$seconds")
      own_inverse=$(best "$own_inverse" "$(own_time "$name-$round")")
      last=$("$vialtrak" show "$work/run.xlsx" 批量反算 "C$((rows + 2))")
    else
      best_command=$(best "$best_command" "$seconds")
      own_command=$(best "$own_command" "$(own_time "$name-$round")")
      last=$("$vialtrak" show "$work/run.xlsx" "$sheet" "$column$((rows + first_row - 1))")
    fi
    if ! [[ $last =~ ^-?[0-9] ]] || [ "$last" = "-1" ]; then
      echo "$name: no result in the last row: '$last'" >&2
      status=1
    fi
    echo "  round $round, $name: ${seconds} s, peak $(mebibytes "$kilobytes") MiB" >&2
  done
done

time_ratio=$(ratio "$best_command" "$best_inverse")
goal=$(awk -v r="$time_ratio" -v g="$goal_ratio" 'BEGIN { print (r <= g ? "met" : "MISSED") }')
printf '%s, %s points: %.2f s; batch inverse (FClalpoints), same points: %.2f s\n' \
  "$title" "$rows" "$best_command" "$best_inverse"
printf '  time ratio %s/batch inverse %s (goal <= %s: %s)\n' "$tag" "$time_ratio" "$goal_ratio" "$goal"
printf '  the commands alone, without opening and saving: %s ms and %s ms, ratio %s\n' \
  "$own_command" "$own_inverse" "$(ratio "$own_command" "$own_inverse")"
[ "$goal" = met ] || status=1
exit $status
