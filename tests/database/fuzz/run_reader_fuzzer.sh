#!/usr/bin/env bash
# Builds the project-file reader's fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs it for a fixed
# number of inputs, seeded from the corpus of real files beside this script.
# Usage: run_reader_fuzzer.sh SOURCE_ROOT WORK_DIR [RUNS]
# Exits 77 (skipped) when clang++ or its libFuzzer runtime is missing.
set -euo pipefail
root=$1
work=$2
runs=${3:-20000}
here="$root/tests/database/fuzz"

. "$root/tests/support/libfuzzer.sh"
libfuzzer_clang "$work"

sources=(
  "$here/reader_fuzzer.cpp"
  "$root/addin/database/binary.cpp"
  "$root/addin/database/header_text.cpp"
  "$root/addin/database/project_file.cpp"
  "$root/addin/host/gbk.cpp"
  "$root/addin/host/atomic_file.cpp"
)
libfuzzer_build "$work/reader_fuzzer" "$here" "$root/addin/database" "$root/addin/host" "$root/addin/engine" -- \
  -I"$root/addin" "${sources[@]}"
libfuzzer_run "$work/reader_fuzzer" "$work" "$here/corpus" "$runs" -max_len=8192 -malloc_limit_mb=16
