#!/usr/bin/env bash
# Builds the test suite with sanitizers in their own build folders and runs it;
# exits non-zero on any finding. A failing test step does not stop the run:
# the thread tests still run after failures in the first suite, and the end
# says which steps failed.
#
#   build       the normal build, for its embedded artwork only
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite
#   build-tsan  ThreadSanitizer, the tests that run code on several threads
#
# Not part of CI (it takes a while). Run it before resolving any work that
# touches threads, buffers or file readers. FDEK_SANITIZE_JOBS sets the build
# and test parallelism (default 8). The GUI tests get the same virtual display
# as in scripts/test.sh when none is set.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${FDEK_SANITIZE_JOBS:-8}

runner=()
[ -n "${DISPLAY:-}" ] || runner=(xvfb-run -a -s "-noreset -screen 0 2400x1800x24")

# Every finding stops the test program, so ctest reports it as a failure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# The tests that run code on more than one thread: the "...Thread..." and
# "...Concurrency..." cases, two that start a thread of their own, and the
# player and impulse-loader modules, whose helper threads run beside blocks.
thread_tests='Thread|Concurrency|ContainerModule\.TypeChangeAsksForANewArrangementOnce|CinnabrixEngine\.ChannelChangeCrossfadesWithoutAClick|IRQuadModule\.NoBlockRunsWithAPartialResponse|SpoolixModule|SpoolixRealtime'

# -O1 with line tables only (-g1): the amp models' flattened sample loops,
# instrumented, took over half an hour per file at -O2 with full debug
# information (tracking every variable's location); the reports keep their
# file and line.
optimise=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

# Longest tests first: ctest starts tests in the order of their durations in
# the folder's last run, and a new folder starts from the durations in
# scripts/sanitize-durations.txt (an order only: a stale or missing entry
# changes what starts first, never what runs). Without it the longest tests,
# minutes each under a sanitizer, could start last and run alone at the end.
seed_durations() {
    local costs=$1/Testing/Temporary/CTestCostData.txt
    if [ ! -f "$costs" ]; then
        mkdir -p "$(dirname "$costs")"
        cp scripts/sanitize-durations.txt "$costs"
    fi
}

# Each step's wall time, so a run tells what it cost.
step_start=$SECONDS
took() {
    echo "-- $1: $((SECONDS - step_start)) s"
    step_start=$SECONDS
}

# A test step that fails is noted and the run goes on.
failed=()
tests() {
    local name=$1
    shift
    if ! "${runner[@]}" ctest "$@"; then
        failed+=("$name")
    fi
    took "$name"
}

# A new build folder uses Ninja where it is installed: it starts a target's
# compiles before the libraries it links are built, where make waits.
configure() {
    local dir=$1
    shift
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S . -B "$dir" "${generator[@]}" "$@"
}

# The embedded artwork is data: the sanitizer builds link the one a normal
# build (the folder scripts/test.sh builds) draws and compiles, mostly from
# the compiler cache.
echo "== Artwork (build)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs" --target FerrocantoArtwork
artwork=(-DFDEK_ARTWORK_FROM="$PWD/build/tools/Artwork")
took "artwork built"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)"
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${optimise[@]}" "${artwork[@]}" -DFDEK_SANITIZE=address,undefined -DFDEK_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
took "build-asan built"
seed_durations build-asan
tests "build-asan tests" --test-dir build-asan -j"$jobs" --output-on-failure --timeout 1800

echo "== ThreadSanitizer (build-tsan), thread tests only"
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${optimise[@]}" "${artwork[@]}" -DFDEK_SANITIZE=thread -DFDEK_BUILD_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target fdek_tests_dsp fdek_tests_processor fdek_tests_modules fdek_tests_realtime fdek_tests_gui
took "build-tsan built"
count=$(ctest --test-dir build-tsan -N -R "$thread_tests" | sed -n 's/^Total Tests: //p')
if [ "${count:-0}" -lt 8 ]; then
    echo "the thread-test filter matched ${count:-0} tests: update thread_tests in $0" >&2
    exit 1
fi
seed_durations build-tsan
tests "build-tsan thread tests" --test-dir build-tsan -j"$jobs" --output-on-failure --timeout 1800 -R "$thread_tests"

if [ ${#failed[@]} -gt 0 ]; then
    echo "== sanitizer findings or failures in: ${failed[*]} (${SECONDS} s in all)" >&2
    exit 1
fi
echo "== sanitizers clean (${SECONDS} s in all)"
