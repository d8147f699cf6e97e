#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
# The GUI tests need an X display (pop-up menus, modal windows, focus), one
# large enough for the editor at 200 %. -noreset: by default the server
# resets whenever its last client leaves, and a test program that connects
# in that moment is cut off with the reset; the window-manager atoms it has
# just made (tests/Gui/XDisplayAtoms.cpp) go with it, and its first window
# then fails on a missing atom.
runner=()
[ -n "${DISPLAY:-}" ] || runner=(xvfb-run -a -s "-noreset -screen 0 2400x1800x24")
"${runner[@]}" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 900
