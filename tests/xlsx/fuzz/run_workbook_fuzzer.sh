#!/usr/bin/env bash
# Builds the workbook fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a fixed number of inputs,
# seeded from the corpus of workbooks beside this script.
# Usage: run_workbook_fuzzer.sh SOURCE_ROOT WORK_DIR [RUNS]
# Exits 77 (skipped) when clang++, its libFuzzer runtime, libzip, ISA-L or
# zlib is missing.
set -euo pipefail
root=$1
work=$2
runs=${3:-3000}
here="$root/tests/xlsx/fuzz"

. "$root/tests/support/libfuzzer.sh"
libfuzzer_clang "$work"
if ! libs=$(pkg-config --cflags --libs libzip libisal zlib 2>/dev/null); then
  echo "libzip, libisal or zlib not found by pkg-config: fuzz run skipped"
  exit 77
fi

sources=("$here/workbook_fuzzer.cpp" "$root"/addin/xlsx/*.cpp "$root/addin/host/cell.cpp" "$root/addin/host/host.cpp"
  "$root/addin/host/memory_sheet.cpp" "$root/addin/host/atomic_file.cpp" "$root/addin/engine/number_format.cpp")
# shellcheck disable=SC2086  # pkg-config's flags are words
libfuzzer_build "$work/workbook_fuzzer" "$here" "$root/addin/xlsx" "$root/addin/host" "$root/addin/engine" -- \
  -I"$root/addin" "${sources[@]}" $libs -lpugixml -pthread
libfuzzer_run "$work/workbook_fuzzer" "$work" "$here/corpus" "$runs" -max_len=65536 -malloc_limit_mb=64
