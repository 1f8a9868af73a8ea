#!/usr/bin/env bash
# Sets up, builds Quillmar.vst3 (Release), installs it into ~/.vst3 and runs
# it in the test host on the built-in test signal.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
mkdir -p "$root/build"
# Only what runs here: the bundle (with its skin and factory bank) and the
# test host. The configuration is the test command's Release leg, which builds
# the rest in the same folder.
build_targets=(Quillmar_VST3 quillmar_host)
configure_and_build "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BUILD_BENCH=OFF

bundle="$root/build/release/Quillmar_artefacts/Release/VST3/Quillmar.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Quillmar.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Quillmar.vst3"

host="$root/build/release/tools/host/quillmar_host_artefacts/Release/quillmar_host"
"$host" --plugin "$HOME/.vst3/Quillmar.vst3" --output "$root/build/quillmar-output.wav"
