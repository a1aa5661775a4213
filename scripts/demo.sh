#!/usr/bin/env bash
# The main job: build, then run the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root"/scripts/setup.sh "$root/build"
echo "demo: not yet wired"
