#!/usr/bin/env bash
# Builds the LandXML import's fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs it for a fixed
# number of inputs, seeded from the corpus of the project's own LandXML
# fixtures beside this script.
# Usage: run_import_fuzzer.sh SOURCE_ROOT WORK_DIR [RUNS]
# Exits 77 (skipped) when clang++ or its libFuzzer runtime is missing.
set -euo pipefail
root=$1
work=$2
runs=${3:-5000}
here="$root/tests/exchange/fuzz"

. "$root/tests/support/libfuzzer.sh"
libfuzzer_clang "$work"

sources=("$here/import_fuzzer.cpp" "$root"/addin/exchange/*.cpp "$root"/addin/engine/*.cpp "$root"/addin/host/*.cpp
  "$root/addin/commands/load_alignment.cpp" "$root/addin/commands/row_blocks.cpp")
libfuzzer_build "$work/import_fuzzer" "$here" "$root/addin/exchange" "$root/addin/engine" "$root/addin/host" \
  "$root/addin/commands" -- -I"$root/addin" "${sources[@]}" -lpugixml
libfuzzer_run "$work/import_fuzzer" "$work" "$here/corpus" "$runs" -max_len=16384 -malloc_limit_mb=256 \
  -dict="$here/landxml.dict"
