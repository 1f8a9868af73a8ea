#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: processBlock per stereo frame
# for every detector mode and detection type, the framework's compressor as the
# reference and a plain gain multiply as the floor; then the same pairs through
# the built bundle, hosted as the test host hosts it, beside the framework's
# compressor again. Extra arguments go to both benchmark programs (for example
# --benchmark_filter=Precise).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
jobs="${QUILLMAR_JOBS:-$jobs}" # QUILLMAR_JOBS=4 scripts/bench.sh on a shared machine

"$root/scripts/setup.sh"
mkdir -p "$root/build"
configure_and_build "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_TESTS=OFF -DQUILLMAR_BUILD_TOOLS=OFF

# The repetitions of all benchmarks run interleaved in random order, so that
# every contender meets the same disturbances of a shared machine; the "min"
# rows are the least disturbed runs.
for program in quillmar_bench quillmar_hosted_bench; do
    "$root/build/bench/bench/$program" \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true "$@"
done
