#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
# The GUI tests need an X display (pop-up menus, modal windows, focus).
runner=()
[ -n "${DISPLAY:-}" ] || runner=(xvfb-run -a)
"${runner[@]}" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 900
