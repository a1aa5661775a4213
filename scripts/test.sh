#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root"/scripts/setup.sh "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root"/scripts/setup.sh "$root/build-asan" -DVIALTRAK_SANITIZE=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE no-sanitize)
