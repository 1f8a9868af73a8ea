# Shared by the scripts: where things live and how hard to build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${QUILLMAR_JOBS:-$(nproc)}"

# configure_and_build <build dir> <cmake args...>: builds everything, or only
# the targets named in the array build_targets when it holds any.
build_targets=()
configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
    if [ ${#build_targets[@]} -gt 0 ]; then
        cmake --build "$dir" --parallel "$jobs" --target "${build_targets[@]}"
    else
        cmake --build "$dir" --parallel "$jobs"
    fi
}
