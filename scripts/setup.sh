#!/usr/bin/env bash
# Installs with apt-get whatever a fresh Debian 12 machine lacks to build and
# test Quillmar. Idempotent, and quiet when everything is already there.
set -euo pipefail

packages=(
    # build
    cmake g++ make pkg-config
    # the formatting check
    clang-format git
    # the framework and what its modules link
    juce-modules-source libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev
    # tests and benchmarks
    googletest libgtest-dev libbenchmark-dev
    # windows for the editor tests, and grabbing them
    xvfb xauth x11-utils imagemagick
    # real mouse clicks sent to those windows
    xdotool
    # the skin's font
    fonts-dejavu-core
    # fuzzing
    clang-14 libclang-rt-14-dev
    # the real-time leg: RealtimeSanitizer and the nonblocking attribute
    clang-22 libclang-rt-22-dev
    # the Windows x64 cross build and running it
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
