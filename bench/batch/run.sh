#!/usr/bin/env bash
# The batch commands on long lists: generates workbooks of ROWS rows (default
# 1,000,000) on a 200-element alignment, runs `vialtrak run` on each (read,
# compute, write, save) and compares the time with what LibreOffice takes
# merely to convert the same input workbook. Goals: ratio <= 1, peak memory
# under 2 GiB. Usage: bench/batch/run.sh [BUILD_DIR [ROWS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rows=${2:-1000000}
vialtrak=$build/cli/vialtrak
generator=$build/bench/batch/make_batch_workbook

cmake --build "$build" --target vialtrak make_batch_workbook -j2 >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vialtrak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
profile=$work/lo-profile

. "$(dirname "$0")/../measure.sh"

# LibreOffice creates its user profile on the first start; do that outside the timing.
"$generator" points 10 "$work/warmup.xlsx"
soffice --headless "-env:UserInstallation=file://$profile" --convert-to xlsx --outdir "$work/lo" \
  "$work/warmup.xlsx" >/dev/null 2>&1

status=0
for kind in points inverse; do
  case $kind in
    points) tag=CalcPoints title="batch XYZ (CalcPoints)" sheet=批量XYZ计算 last="D$((rows + 3)):J$((rows + 3))" ;;
    inverse) tag=FClalpoints title="batch inverse (FClalpoints)" sheet=批量反算 last="C$((rows + 2)):D$((rows + 2))" ;;
  esac
  input=$work/$kind.xlsx
  echo "== $title: generating $rows rows" >&2
  "$generator" "$kind" "$rows" "$input"

  measure "lo-$kind" soffice --headless "-env:UserInstallation=file://$profile" --convert-to xlsx \
    --outdir "$work/lo" "$input"
  lo_seconds=$seconds lo_kilobytes=$kilobytes

  cp "$input" "$work/run-$kind.xlsx"
  measure "vialtrak-$kind" "$vialtrak" run "$work/run-$kind.xlsx" "$tag"
  no_message "vialtrak-$kind" "$title" || status=1

  # The last row must hold results: a number that is not the -1 of a missing value.
  result=$("$vialtrak" show "$work/run-$kind.xlsx" "$sheet" "$last")
  if ! [[ $result =~ ^[0-9] ]]; then
    echo "$title: no result in the last row ($last): '$result'" >&2
    status=1
  fi
  rm -f "$work/run-$kind.xlsx" "$work/lo/$kind.xlsx"

  time_ratio=$(ratio "$seconds" "$lo_seconds")
  memory=$(mebibytes "$kilobytes")
  printf '%s, %s rows: vialtrak %.1f s, peak %s MiB; LibreOffice conversion %.1f s, peak %s MiB\n' \
    "$title" "$rows" "$seconds" "$memory" "$lo_seconds" "$(mebibytes "$lo_kilobytes")"
  time_goal=$(awk -v r="$time_ratio" 'BEGIN { print (r <= 1 ? "met" : "MISSED") }')
  memory_goal=$(awk -v m="$memory" 'BEGIN { print (m < 2048 ? "met" : "MISSED") }')
  printf '  time ratio vialtrak/LibreOffice %s (goal <= 1: %s); peak memory %s MiB (goal < 2048: %s)\n' \
    "$time_ratio" "$time_goal" "$memory" "$memory_goal"
  [ "$time_goal" = met ] && [ "$memory_goal" = met ] || status=1
done
exit $status
