#!/usr/bin/env bash
# Workbooks that are small on disk and huge when unpacked, run through
# `vialtrak run … CalcOnePoint` on the demo road:
#   - the curve-element sheet with one cell in column XFD on each of its
#     1,048,576 rows, once as formatted blank cells (<c r="XFD5" s="1"/>) and
#     once as numbers: each must open and run in under 1 GiB of peak memory;
#   - the sheet with one XML text run of 1.5 GiB: refused at once (exit 2)
#     with a clear message, in little memory.
# Usage: bench/workbook/wide.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
[ -x /usr/bin/time ] || { echo "GNU time (package time) is needed" >&2; exit 1; }

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vialtrak -j2 >/dev/null
vialtrak=$build/cli/vialtrak
generator=$root/bench/workbook/make_wide_workbook.py

work=$(mktemp -d "${TMPDIR:-/tmp}/vialtrak-wide-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../measure.sh"

"$vialtrak" new "$work/road.xlsx" >/dev/null
"$vialtrak" fill "$work/road.xlsx" "$root/tests/data/demo/road.tsv" >/dev/null

goal_kib=$((1024 * 1024))
status=0
for kind in styled numbers; do
  file=$work/wide-$kind.xlsx
  /usr/bin/python3 "$generator" wide "$work/road.xlsx" "$file" 1048576 "$kind"
  measure "wide-$kind" "$vialtrak" run "$file" CalcOnePoint
  verdict=met
  [ "$kilobytes" -lt "$goal_kib" ] || { verdict=MISSED; status=1; }
  printf 'XFD on 1,048,576 rows, %-7s (%s MiB packed): %.1f s, peak %s MiB (goal < 1024: %s)\n' \
    "$kind" "$(du -m "$file" | cut -f1)" "$seconds" "$(mebibytes "$kilobytes")" "$verdict"
done

file=$work/textrun.xlsx
/usr/bin/python3 "$generator" textrun "$work/road.xlsx" "$file" 1536
set +e
/usr/bin/time -f "%e %M" -o "$work/textrun.time" "$vialtrak" run "$file" CalcOnePoint >"$work/textrun.out" \
  2>"$work/textrun.err"
code=$?
set -e
read -r seconds kilobytes < <(tail -n 1 "$work/textrun.time")  # after "Command exited ..."
verdict=met
if [ "$code" -ne 2 ] || [ "$kilobytes" -ge "$goal_kib" ]; then verdict=MISSED; status=1; fi
printf 'one text run of 1536 MiB (%s MiB packed): exit %s in %.1f s, peak %s MiB (goal: exit 2, < 1024 MiB: %s)\n' \
  "$(du -m "$file" | cut -f1)" "$code" "$seconds" "$(mebibytes "$kilobytes")" "$verdict"
printf '  %s\n' "$(grep -v '^Command exited' "$work/textrun.err" | head -n 1)"
exit $status
