#!/usr/bin/env bash
# Opening and saving a large workbook: generates ROWS rows (default
# 1,000,000) of 10 numbers, then times workbook_roundtrip (open, change one
# cell, save) beside LibreOffice converting the same file (open and save).
# Goals: time ratio workbook_roundtrip/LibreOffice <= 1, peak memory under
# 1.5 GiB. Usage: bench/workbook/run.sh [BUILD_DIR [ROWS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rows=${2:-1000000}

# What the benchmark needs beyond the build: LibreOffice, GNU time, libxlsxwriter.
missing=""
command -v soffice >/dev/null || missing="$missing libreoffice-calc"
[ -x /usr/bin/time ] || missing="$missing time"
dpkg-query -W -f='${Status}' libxlsxwriter-dev 2>/dev/null | grep -q "install ok installed" ||
  missing="$missing libxlsxwriter-dev"
if [ -n "$missing" ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "== installing:$missing" >&2
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target make_large_workbook workbook_roundtrip -j2 >/dev/null
generator=$build/bench/workbook/make_large_workbook
roundtrip=$build/bench/workbook/workbook_roundtrip

work=$(mktemp -d "${TMPDIR:-/tmp}/vialtrak-workbook-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
profile=$work/lo-profile

. "$(dirname "$0")/../measure.sh"

# LibreOffice creates its user profile on the first start; do that outside the timing.
"$generator" 10 10 "$work/warmup.xlsx"
soffice --headless "-env:UserInstallation=file://$profile" --convert-to xlsx --outdir "$work/lo" \
  "$work/warmup.xlsx" >/dev/null 2>&1

input=$work/input.xlsx
echo "== generating $rows rows of 10 numbers" >&2
"$generator" "$rows" 10 "$input"

measure libreoffice soffice --headless "-env:UserInstallation=file://$profile" --convert-to xlsx \
  --outdir "$work/lo" "$input"
lo_seconds=$seconds lo_kilobytes=$kilobytes

cp "$input" "$work/ours.xlsx"
measure roundtrip "$roundtrip" "$work/ours.xlsx"

time_ratio=$(ratio "$seconds" "$lo_seconds")
memory=$(mebibytes "$kilobytes")
printf 'workbook of %s rows x 10 numbers (%s MiB packed)\n' "$rows" "$(du -m "$input" | cut -f1)"
printf '  workbook_roundtrip %.1f s (%s), peak %s MiB\n' "$seconds" "$(cat "$work/roundtrip.out")" "$memory"
printf '  LibreOffice conversion %.1f s, peak %s MiB\n' "$lo_seconds" "$(mebibytes "$lo_kilobytes")"
time_goal=$(awk -v r="$time_ratio" 'BEGIN { print (r <= 1 ? "met" : "MISSED") }')
memory_goal=$(awk -v m="$memory" 'BEGIN { print (m < 1536 ? "met" : "MISSED") }')
printf '  time ratio workbook_roundtrip/LibreOffice %s (goal <= 1: %s); peak memory %s MiB (goal < 1536: %s)\n' \
  "$time_ratio" "$time_goal" "$memory" "$memory_goal"
[ "$time_goal" = met ] && [ "$memory_goal" = met ]
