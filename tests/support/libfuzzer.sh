# Shared by the fuzz run scripts (sourced, not run): finds a clang++ that
# builds libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer,
# builds a target when its sources changed, and runs it.

# libfuzzer_clang WORK_DIR: sets $clang and the array $flags, or exits 77
# (the test is skipped) when there is none.
libfuzzer_clang() {
  local work=$1
  clang=$(command -v clang++ || command -v clang++-14 || true)
  if [ -z "$clang" ]; then
    echo "clang++ not found: fuzz run skipped"
    exit 77
  fi
  flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  mkdir -p "$work"
  local probe="$work/probe.cpp"
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe"
  if ! "$clang" "${flags[@]}" "$probe" -o "$work/probe" 2>"$work/probe.log"; then
    echo "clang++ cannot build a libFuzzer target (libclang-rt-14-dev missing?): fuzz run skipped"
    exit 77
  fi
}

# libfuzzer_build FUZZER FOLDER... -- ARGUMENT...: builds FUZZER with $clang,
# $flags and the arguments (sources, include folders, libraries) unless it is
# newer than every source in the folders.
libfuzzer_build() {
  local fuzzer=$1
  shift
  local watched=()
  while [ "$1" != "--" ]; do
    watched+=("$1")
    shift
  done
  shift
  if [ -x "$fuzzer" ] && [ -z "$(find "${watched[@]}" -newer "$fuzzer" -name '*.[hc]pp' -print -quit)" ]; then
    return 0
  fi
  echo "== building $fuzzer"
  "$clang" "${flags[@]}" "$@" -o "$fuzzer.tmp"
  mv "$fuzzer.tmp" "$fuzzer"
}

# libfuzzer_run FUZZER WORK_DIR SEED_CORPUS RUNS OPTION...: RUNS inputs from
# seed 1, each within 10 s and 1 GiB, with the given libFuzzer options.
libfuzzer_run() {
  local fuzzer=$1 work=$2 seeds=$3 runs=$4
  shift 4
  # New inputs go to a scratch corpus, never into the repository's; a
  # crashing input is kept in the work folder.
  rm -rf "$work/corpus"
  mkdir -p "$work/corpus"
  "$fuzzer" -runs="$runs" -seed=1 "$@" -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$seeds"
}
