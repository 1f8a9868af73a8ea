#!/usr/bin/env bash
# Builds the container fuzzer (fuzz/, clang-14 with libFuzzer, ASan and UBSan)
# into build/fuzz and runs it for about a minute from the committed seed corpus.
# The corpus is copied to a scratch folder first, so the repository is never
# written to. Exits non-zero on any crash, leak, timeout or sanitizer report;
# the failing input is kept in build/fuzz/artifacts/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/fuzz"
seconds="${QUILLMAR_FUZZ_SECONDS:-60}"
mkdir -p "$build/artifacts"

echo "=== fuzz: build"
CC=clang-14 CXX=clang++-14 cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --parallel "$jobs"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus"
cp "$root/fuzz/corpus/"* "$scratch/corpus/"

echo "=== fuzz: run ${seconds} s"
(
    cd "$scratch"
    export TMPDIR="$scratch" # the fuzzer writes its input files here
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/container_fuzzer_artefacts/RelWithDebInfo/container_fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$scratch/corpus"
)
echo "=== fuzz: no findings"
