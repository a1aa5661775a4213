#!/usr/bin/env bash
# Builds everything four ways with warnings as errors and runs the tests in
# each: the plain build; one with AddressSanitizer and
# UndefinedBehaviorSanitizer; a Release build with GCC; a Release build with
# clang. Tests labelled no-sanitize (LibreOffice Calc, the launcher's full
# start, the fuzz run) run in the plain build only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root"/scripts/setup.sh "$root/build" -DVIALTRAK_WERROR=ON
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root"/scripts/setup.sh "$root/build-asan" -DVIALTRAK_WERROR=ON -DVIALTRAK_SANITIZE=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE no-sanitize)

"$root"/scripts/setup.sh "$root/build-release" -DVIALTRAK_WERROR=ON -DCMAKE_BUILD_TYPE=Release
(cd "$root/build-release" && ctest --output-on-failure -j "$jobs" -LE no-sanitize)

CC=clang CXX=clang++ "$root"/scripts/setup.sh "$root/build-clang" -DVIALTRAK_WERROR=ON -DCMAKE_BUILD_TYPE=Release
(cd "$root/build-clang" && ctest --output-on-failure -j "$jobs" -LE no-sanitize)
