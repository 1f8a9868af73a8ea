#!/usr/bin/env bash
# Sets up, then builds and runs every test: a Release build, a Debug build
# with AddressSanitizer and UndefinedBehaviorSanitizer, the real-time leg
# (clang 22 with RealtimeSanitizer over the suites that drive the audio path),
# the thread leg (ThreadSanitizer over the suites whose threads meet), the
# Windows x64 build (cross-built with MinGW-w64, its tests run under Wine) and
# about two minutes of fuzzing every fuzz target. Each leg's time is printed as
# it ends, and all of them together at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
run_start=$SECONDS
leg_times=()

"$root/scripts/setup.sh"
mkdir -p "$root/build"

# Unformatted code fails the run before anything is built.
bash "$root/scripts/check-format.sh"

# run_leg <name> <cmake args...>: builds build/<name> and runs its tests, under
# the command in the array test_wrapper when it is set. The array
# build_targets (common.sh) narrows the build, and test_select holds ctest
# arguments that narrow the tests (a label).
test_wrapper=()
test_select=()
passed=0
run_leg() {
    local name="$1"
    shift
    local start=$SECONDS
    echo "=== $name: build"
    configure_and_build "$root/build/$name" "$@"
    echo "=== $name: test"
    (cd "$root/build/$name" && ${test_wrapper[@]+"${test_wrapper[@]}"} ctest --output-on-failure --no-tests=error \
        --parallel "$jobs" ${test_select[@]+"${test_select[@]}"}) | tee "$root/build/$name.ctest.log"
    local count
    count=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$root/build/$name.ctest.log" | tail -n 1)
    passed=$((passed + ${count:-0}))
    leg_times+=("$name $((SECONDS - start)) s")
    echo "=== $name: $((SECONDS - start)) s"
}

run_leg release -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_leg debug-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON -DQUILLMAR_BUILD_BENCH=OFF

# The real-time leg: the suites that drive the audio path (label audio-path),
# built with clang 22 and RealtimeSanitizer. Any allocation, lock, wait or
# system call while processBlock or processBlockBypassed runs ends the test
# with a report (exit code 43).
build_targets=(quillmar_core_tests quillmar_audio_thread_tests)
test_select=(-L audio-path)
CC=clang-22 CXX=clang++-22 RTSAN_OPTIONS=halt_on_error=1:external_symbolizer_path=/usr/bin/llvm-symbolizer-14 \
    run_leg realtime -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAR_SANITIZE_REALTIME=ON -DQUILLMAR_BUILD_BENCH=OFF

# The thread leg: the suites whose threads meet (labels audio-path and
# threads: the audio thread with the host's automation, state and program
# threads, the editor's timer, the shared skin, the shared bank store), built
# with ThreadSanitizer. Any report fails the test; the suppressions file holds
# the framework's known-benign reports, each with its reason.
build_targets=(quillmar_core_tests quillmar_audio_thread_tests quillmar_editor_base_tests
    quillmar_product_editor_tests quillmar_presets_tests)
test_select=(-L "audio-path|threads")
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/thread-sanitizer.supp" \
    run_leg thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAR_SANITIZE_THREAD=ON -DQUILLMAR_BUILD_BENCH=OFF
build_targets=()
test_select=()

# Windows x64, in Release (GNU ld links MinGW debug builds very slowly). Its
# ctest run makes a fresh Wine prefix in build/windows/wineprefix and stops the
# Wine server at the end; the trap also stops it when the leg fails midway.
# Wine creates windows (JUCE's message window among them) only with a display,
# so the leg's tests run under a virtual X server. The bundle ships the skin
# that the release leg drew and the factory bank it wrote natively.
test_wrapper=(xvfb-run -a -s "-screen 0 1280x1024x24")
trap 'WINEPREFIX="$root/build/windows/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
run_leg windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF \
    -DQUILLMAR_SKIN_FILE="$root/build/release/skin/GUI.qel" \
    -DQUILLMAR_FACTORY_BANK_FILE="$root/build/release/presets/Factory.qel"

# Every fuzz target, fed hostile input for about two minutes in all.
fuzz_start=$SECONDS
bash "$root/scripts/fuzz.sh"
leg_times+=("fuzz $((SECONDS - fuzz_start)) s")

# Every leg passed (set -e stops at the first failure): the times, and one
# closing line for all.
printf '=== time: %s\n' "${leg_times[@]}" "all $((SECONDS - run_start)) s"
echo "all legs: $passed passed, 0 failed"
