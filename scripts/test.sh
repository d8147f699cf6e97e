#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
# The GUI tests need an X display (pop-up menus, modal windows, focus), one
# large enough for the editor at 200 %.
runner=()
[ -n "${DISPLAY:-}" ] || runner=(xvfb-run -a -s "-screen 0 2400x1800x24")
"${runner[@]}" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 900
