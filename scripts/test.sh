#!/usr/bin/env bash
# Sets up, then builds and runs every test: a Release build, a Debug build
# with AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows x64
# build (cross-built with MinGW-w64, its tests run under Wine).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
mkdir -p "$root/build"

# Unformatted code fails the run before anything is built.
bash "$root/scripts/check-format.sh"

# run_leg <name> <cmake args...>: builds build/<name> and runs its tests, under
# the command in the array test_wrapper when it is set.
test_wrapper=()
passed=0
run_leg() {
    local name="$1"
    shift
    local start=$SECONDS
    echo "=== $name: build"
    configure_and_build "$root/build/$name" "$@"
    echo "=== $name: test"
    (cd "$root/build/$name" && "${test_wrapper[@]}" ctest --output-on-failure --no-tests=error --parallel "$jobs") \
        | tee "$root/build/$name.ctest.log"
    local count
    count=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$root/build/$name.ctest.log" | tail -n 1)
    passed=$((passed + ${count:-0}))
    echo "=== $name: $((SECONDS - start)) s"
}

run_leg release -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_leg debug-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON -DQUILLMAR_BUILD_BENCH=OFF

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

# The container reader, fed hostile files for about a minute.
bash "$root/scripts/fuzz.sh"

# Every leg passed (set -e stops at the first failure): one closing line for all.
echo "all legs: $passed passed, 0 failed"
