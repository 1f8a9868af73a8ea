#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang-14 with libFuzzer, ASan and UBSan) into
# build/fuzz and fuzzes all of them at once for about two minutes in all
# (QUILLMAR_FUZZ_SECONDS), each with several worker processes (libFuzzer's
# -jobs) sharing the machine's cores. Each target starts from the seeds its
# seed program writes with the product's own writers, plus the committed ones
# in fuzz/corpus/<target>/; everything is copied to a scratch folder first, so
# the repository is never written to.
#
# Exits non-zero on any crash, leak, timeout, out-of-memory or sanitizer
# report; the failing input is kept in build/fuzz/artifacts/<target>/, each
# worker's log in build/fuzz/<target>.worker-<n>.log. Memory per input is
# bounded low enough that a decompression bomb or an allocation sized by the
# input is a finding: no input of a few kilobytes needs more.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/fuzz"
seconds="${QUILLMAR_FUZZ_SECONDS:-120}"
rss_limit_mb="${QUILLMAR_FUZZ_RSS_MB:-768}"
malloc_limit_mb="${QUILLMAR_FUZZ_MALLOC_MB:-64}"
mkdir -p "$build"

echo "=== fuzz: build"
CC=clang-14 CXX=clang++-14 cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --parallel "$jobs"

mapfile -t targets < <(grep -v '^$' "$build/fuzzers.txt")
# The cores shared out: every target gets at least two workers.
workers=$((jobs / ${#targets[@]}))
if [ "$workers" -lt 2 ]; then
    workers=2
fi

# The scratch folder lies in memory (/dev/shm) where the system has one. The
# targets write every input to a file, and the product's writers flush every
# file they write to disk before they rename it; on a disk those flushes, not
# the code under test, set the pace, and every worker waits on the same disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch="$(mktemp -d -p /dev/shm quillmar-fuzz.XXXXXX)"
else
    scratch="$(mktemp -d)"
fi
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "=== fuzz: ${targets[*]}, ${seconds} s, ${workers} workers each"
for target in "${targets[@]}"; do
    work="$scratch/$target"
    mkdir -p "$work/corpus" "$work/tmp" "$build/artifacts/$target"
    if [ -d "$root/fuzz/corpus/$target" ]; then
        cp "$root/fuzz/corpus/$target/"* "$work/corpus/"
    fi
    if [ -x "$build/bin/${target}_seeds" ]; then
        "$build/bin/${target}_seeds" "$work/corpus"
    fi

    # Independent workers (libFuzzer's -jobs), each fuzzing for the whole
    # time and sharing what it finds through the corpus folder, which each
    # reads again every second. Fork mode would restart its workers ever more
    # rarely, merge every worker's finds in one process while the next waits,
    # and count no execution of the workers still running when time is up.
    # A crash, leak, timeout or out-of-memory input ends its worker with a
    # report and fails the whole run.
    (
        cd "$work"
        export TMPDIR="$work/tmp" # the targets write their input files here
        "$build/bin/${target}_fuzzer" -jobs="$workers" -workers="$workers" -print_final_stats=1 \
            -max_total_time="$seconds" -timeout=25 -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb" \
            -artifact_prefix="$build/artifacts/$target/" "$work/corpus"
    ) >"$build/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    status=0
    wait "${pids[$i]}" || status=$?

    # Each worker logs to fuzz-<n>.log in the target's scratch folder; the
    # logs are kept in build/fuzz/, and every worker prints its executions
    # when it stops, found something or not.
    rm -f "$build/$target".worker-*.log
    for log in "$scratch/$target"/fuzz-*.log; do
        [ -e "$log" ] || continue
        n="${log##*/fuzz-}"
        cp "$log" "$build/$target.worker-${n%.log}.log"
    done

    if [ "$status" -ne 0 ]; then
        failed=1
        echo "=== fuzz: $target found something (build/fuzz/$target.worker-*.log, build/fuzz/artifacts/$target/):"
        reported=0
        for log in "$build/$target".worker-*.log; do
            if grep -q '^SUMMARY: ' "$log"; then
                echo "--- ${log##*/}"
                tail -n 60 "$log"
                reported=1
            fi
        done
        if [ "$reported" -eq 0 ]; then
            tail -n 60 "$build/$target.log"
        fi
    fi
    executions=$({ cat "$build/$target".worker-*.log 2>/dev/null || true; } |
        sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\)$/\1/p' | awk '{ n += $1 } END { print n + 0 }')
    echo "=== fuzz: $target: ${executions} executions in ${seconds} s with ${workers} workers"
done
pids=()

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "=== fuzz: no findings"
