#!/usr/bin/env bash
# Fails when a layer's library, or a test target of that layer, links a library
# of a layer above it or beside it (see cmake/CheckLayerLinks.cmake). Configures
# build/layer-check with everything on (tests, tools, benchmarks), so that
# every target is in the graph, and checks CMake's own graph of its links
# (cmake --graphviz) and the link commands it generated against the layer of
# each target. Configures only: it builds nothing. An existing build folder can be given instead:
#   scripts/check-layers.sh [<configured build folder>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ $# -gt 0 ]; then
    dir="$(cd "$1" && pwd)"
    cmake_args=("$dir")
else
    dir="$root/build/layer-check"
    mkdir -p "$dir"
    cmake_args=(-S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release
        -DQUILLMAR_BUILD_TESTS=ON -DQUILLMAR_BUILD_TOOLS=ON -DQUILLMAR_BUILD_BENCH=ON)
fi

graph="$dir/layer-links/links.dot"
rm -rf "$dir/layer-links"
mkdir -p "$dir/layer-links"
cmake "${cmake_args[@]}" --graphviz="$graph" >"$dir/layer-links/configure.log" 2>&1 ||
    { cat "$dir/layer-links/configure.log"; exit 1; }
cmake -DGRAPH="$graph" -DMANIFEST="$dir/layer-targets.txt" -DBUILD="$dir" -P "$root/cmake/CheckLayerLinks.cmake"
