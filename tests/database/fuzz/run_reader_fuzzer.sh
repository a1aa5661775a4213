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

clang=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$clang" ]; then
  echo "clang++ not found: fuzz run skipped"
  exit 77
fi
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
mkdir -p "$work"

probe="$work/probe.cpp"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe"
if ! "$clang" "${flags[@]}" "$probe" -o "$work/probe" 2>"$work/probe.log"; then
  echo "clang++ cannot build a libFuzzer target (libclang-rt-14-dev missing?): fuzz run skipped"
  exit 77
fi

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
