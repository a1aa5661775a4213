# Shared by the fuzz run scripts (sourced, not run): finds a clang++ that
# builds libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer.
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
