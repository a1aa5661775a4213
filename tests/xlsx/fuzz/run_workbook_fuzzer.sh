#!/usr/bin/env bash
# Builds the workbook fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a fixed number of inputs,
# seeded from the corpus of workbooks beside this script.
# Usage: run_workbook_fuzzer.sh SOURCE_ROOT WORK_DIR [RUNS]
# Exits 77 (skipped) when clang++, its libFuzzer runtime or libzip is missing.
set -euo pipefail
root=$1
work=$2
runs=${3:-3000}
here="$root/tests/xlsx/fuzz"

. "$root/tests/support/libfuzzer.sh"
libfuzzer_clang "$work"
if ! libs=$(pkg-config --cflags --libs libzip 2>/dev/null); then
  echo "libzip not found by pkg-config: fuzz run skipped"
  exit 77
fi

sources=("$here/workbook_fuzzer.cpp" "$root"/addin/xlsx/*.cpp "$root/addin/host/cell.cpp" "$root/addin/host/host.cpp"
  "$root/addin/host/memory_sheet.cpp" "$root/addin/host/atomic_file.cpp" "$root/addin/engine/number_format.cpp")
fuzzer="$work/workbook_fuzzer"
stale=yes
if [ -x "$fuzzer" ] && [ -z "$(find "$here" "$root/addin/xlsx" "$root/addin/host" "$root/addin/engine" \
    -newer "$fuzzer" -name '*.[hc]pp' -print -quit)" ]; then
  stale=no
fi
if [ "$stale" = yes ]; then
  echo "== building $fuzzer"
  # shellcheck disable=SC2086  # pkg-config's flags are words
  "$clang" "${flags[@]}" -I"$root/addin" "${sources[@]}" $libs -lpugixml -o "$fuzzer.tmp"
  mv "$fuzzer.tmp" "$fuzzer"
fi

# New inputs go to a scratch corpus, never into the repository's; a
# crashing input is kept in the work folder.
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
"$fuzzer" -runs="$runs" -seed=1 -max_len=65536 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$here/corpus"
