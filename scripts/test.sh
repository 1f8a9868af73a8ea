#!/usr/bin/env bash
# Sets up, then builds and runs every test: a Release build, a Debug build
# with AddressSanitizer and UndefinedBehaviorSanitizer, the real-time leg
# (clang 22 with RealtimeSanitizer over the suites that drive the audio path),
# the thread leg (ThreadSanitizer over the suites whose threads meet), the
# Windows x64 build (cross-built with MinGW-w64, its tests run under Wine) and
# about two minutes of fuzzing every fuzz target. Each leg's time is printed as
# it ends, and all of them together at the end.
#
# Each leg is a function that takes what it needs as arguments and leaves its
# build in build/<leg>; nothing of one leg's settings reaches the next. Two
# tallies collect what they report: the legs' times and the tests passed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
run_start=$SECONDS
leg_times=()
passed=0

# build_leg <name> <targets> <cmake args...>: configures and builds
# build/<name>, only the space-separated <targets> when not empty.
build_leg() {
    local name="$1" targets="$2"
    shift 2
    local build_targets=()
    [ -n "$targets" ] && read -r -a build_targets <<<"$targets"
    echo "=== $name: build"
    configure_and_build "$root/build/$name" "$@"
}

# test_leg <name> <labels> [<wrapper command>...]: runs the tests of
# build/<name>, only those whose labels match the regular expression <labels>
# when it is not empty, under the wrapper command when one is given. Adds the
# tests it passed to the tally.
test_leg() {
    local name="$1" labels="$2"
    shift 2
    local dir="$root/build/$name"
    local ctest_args=(--output-on-failure --no-tests=error --parallel "$jobs")
    [ -n "$labels" ] && ctest_args+=(-L "$labels")
    echo "=== $name: test"
    (cd "$dir" && "$@" ctest "${ctest_args[@]}") | tee "$dir.ctest.log"

    local count
    count=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$dir.ctest.log" | tail -n 1)
    passed=$((passed + ${count:-0}))
}

# timed <name> <command...>: runs the command and records how long it took.
timed() {
    local name="$1" start=$SECONDS
    shift
    "$@"
    leg_times+=("$name $((SECONDS - start)) s")
    echo "=== $name: $((SECONDS - start)) s"
}

leg_release() {
    build_leg release "" -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF
    test_leg release ""
}

# The sanitizers' settings hold for the build too: the skin and factory bank
# tools, built instrumented, run while it builds.
leg_debug_sanitize() {
    local -x ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # See the suppressions file for why thread-local storage is not scanned.
    local -x LSAN_OPTIONS="use_tls=0:suppressions=$root/tests/leak-sanitizer.supp"
    build_leg debug-sanitize "" -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON -DQUILLMAR_BUILD_BENCH=OFF
    test_leg debug-sanitize ""
}

# The suites that drive the audio path (label audio-path), built with clang 22
# and RealtimeSanitizer. Any allocation, lock, wait or system call while
# processBlock or processBlockBypassed runs ends the test with a report (exit
# code 43).
leg_realtime() {
    local -x CC=clang-22 CXX=clang++-22
    local -x RTSAN_OPTIONS=halt_on_error=1:external_symbolizer_path=/usr/bin/llvm-symbolizer-14
    build_leg realtime "quillmar_core_tests quillmar_processor_tests quillmar_audio_thread_tests" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAR_SANITIZE_REALTIME=ON -DQUILLMAR_BUILD_BENCH=OFF
    test_leg realtime audio-path
}

# The suites whose threads meet (labels audio-path and threads: the audio
# thread with the host's automation, state and program threads, the editor's
# timer, the shared skin, the shared bank store), built with ThreadSanitizer.
# Any report fails the test; the suppressions file holds the framework's
# known-benign reports, each with its reason.
leg_thread() {
    local suites="quillmar_core_tests quillmar_processor_tests quillmar_audio_thread_tests quillmar_editor_base_tests"
    suites+=" quillmar_product_editor_tests quillmar_presets_tests"
    local -x TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/thread-sanitizer.supp"
    build_leg thread "$suites" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAR_SANITIZE_THREAD=ON -DQUILLMAR_BUILD_BENCH=OFF
    test_leg thread "audio-path|threads"
}

# leg_windows <skin> <factory bank>: Windows x64, in Release (GNU ld links
# MinGW debug builds very slowly), shipping the skin and the factory bank made
# natively (a tool built for Windows runs here only under Wine). Its ctest run
# makes a fresh Wine prefix in build/windows/wineprefix and stops the Wine
# server at the end; the trap also stops it when the leg fails midway. Wine
# creates windows (JUCE's message window among them) only with a display, so
# the tests run under a virtual X server.
leg_windows() {
    local skin="$1" bank="$2"
    trap 'WINEPREFIX="$root/build/windows/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
    build_leg windows "" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF \
        -DQUILLMAR_SKIN_FILE="$skin" -DQUILLMAR_FACTORY_BANK_FILE="$bank"
    test_leg windows "" xvfb-run -a -s "-screen 0 1280x1024x24"
}

# Every fuzz target, fed hostile input for about two minutes in all.
leg_fuzz() {
    bash "$root/scripts/fuzz.sh"
}

"$root/scripts/setup.sh"
mkdir -p "$root/build"

# Unformatted code, and a layer whose link line holds a library above it, fail
# the run before anything is built.
bash "$root/scripts/check-format.sh"
bash "$root/scripts/check-layers.sh"

timed release leg_release
timed debug-sanitize leg_debug_sanitize
timed realtime leg_realtime
timed thread leg_thread
timed windows leg_windows "$root/build/release/skin/GUI.qel" "$root/build/release/presets/Factory.qel"
timed fuzz leg_fuzz

# Every leg passed (set -e stops at the first failure): the times, and one
# closing line for all.
printf '=== time: %s\n' "${leg_times[@]}" "all $((SECONDS - run_start)) s"
echo "all legs: $passed passed, 0 failed"
