#!/usr/bin/env bash
# Sets up, then builds and runs every test: a Release build and a Debug build
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
mkdir -p "$root/build"

run_leg() {
    local name="$1"
    shift
    local start=$SECONDS
    echo "=== $name: build"
    configure_and_build "$root/build/$name" "$@"
    echo "=== $name: test"
    (cd "$root/build/$name" && ctest --output-on-failure --no-tests=error --parallel "$jobs")
    echo "=== $name: $((SECONDS - start)) s"
}

run_leg release -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_leg debug-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON -DQUILLMAR_BUILD_BENCH=OFF
bash "$root/scripts/fuzz.sh"
