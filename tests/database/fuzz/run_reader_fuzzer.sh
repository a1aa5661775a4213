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
fuzzer="$work/reader_fuzzer"
stale=yes
if [ -x "$fuzzer" ] && [ -z "$(find "$here" "$root/addin/database" "$root/addin/host" "$root/addin/engine" \
    -newer "$fuzzer" -name '*.[hc]pp' -print -quit)" ]; then
  stale=no
fi
if [ "$stale" = yes ]; then
  echo "== building $fuzzer"
  "$clang" "${flags[@]}" -I"$root/addin" "${sources[@]}" -o "$fuzzer.tmp"
  mv "$fuzzer.tmp" "$fuzzer"
fi

# New inputs go to a scratch corpus, never into the repository's; a
# crashing input is kept in the work folder.
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
"$fuzzer" -runs="$runs" -seed=1 -max_len=8192 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=16 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$here/corpus"
