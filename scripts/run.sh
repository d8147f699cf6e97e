#!/usr/bin/env bash
# Installs what is needed, builds the standalone program and the VST3 plug-in,
# and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFDEK_BUILD_TESTS=OFF -DFDEK_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)" --target FerrocantoDeck_Standalone FerrocantoDeck_VST3 data_library factory_presets

# The device tables, cabinet data and factory presets the build computed
# (the data_library and factory_presets targets fill build/CommonData),
# unless the caller points at an installed data folder.
export FERROCANTO_COMMON_DATA_DIR="${FERROCANTO_COMMON_DATA_DIR:-$PWD/build/CommonData}"
exec build/FerrocantoDeck_artefacts/Release/Standalone/FerrocantoDeck "$@"
