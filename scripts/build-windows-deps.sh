#!/usr/bin/env bash
# Cross-builds the image libraries that Debian's JUCE expects from the system
# (libpng and libjpeg-turbo) as static Windows x64 libraries, from Debian's own
# source packages, and installs them into <prefix>. zlib comes from
# libz-mingw-w64-dev. The Windows build runs this once, at configure time:
#
#   build-windows-deps.sh <prefix> <toolchain file>
#
# Sources are fetched with a private apt configuration inside <prefix>/apt (its
# own sources.list with deb-src lines, its own state and cache), so the
# machine's apt setup is left as it is. Nothing here is committed.
set -euo pipefail

prefix="$1"
toolchain="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
jobs="${QUILLMAR_JOBS:-$(nproc)}"
sysroot=/usr/x86_64-w64-mingw32

mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
stamp="$prefix/.installed"
if [ -f "$stamp" ]; then
    exit 0
fi

apt_dir="$prefix/apt"
src_dir="$prefix/src"
work_dir="$prefix/work"
rm -rf "$apt_dir" "$src_dir" "$work_dir" "$prefix/include" "$prefix/lib"
mkdir -p "$apt_dir"/{etc/sources.list.d,etc/preferences.d,state/lists/partial,cache/archives/partial} "$src_dir" "$work_dir"

# The same release as the machine; the security suite first, since libpng
# gets fixes there.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt_dir/etc/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
EOF
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
    -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
    -qq
)
echo "windows-deps: reading Debian's source indexes"
apt-get "${apt_opts[@]}" update

# fetch_source <source package>: unpacks the newest version whose files the
# archive serves (an index can name a version before its files are mirrored).
fetch_source() {
    local package="$1" version
    for version in $(apt-cache "${apt_opts[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
        if (cd "$src_dir" && apt-get "${apt_opts[@]}" source --only-source "$package=$version" >"$work_dir/$package.fetch.log" 2>&1); then
            echo "windows-deps: $package $version"
            return 0
        fi
    done
    cat "$work_dir/$package.fetch.log" >&2
    echo "windows-deps: no source of $package could be fetched" >&2
    return 1
}

fetch_source libjpeg-turbo
fetch_source libpng1.6

# build <name> <source dir> <cmake args...>
build() {
    local name="$1" source="$2"
    shift 2
    echo "windows-deps: building $name"
    cmake -S "$source" -B "$work_dir/$name" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" \
        "$@" >"$work_dir/$name.log" 2>&1 \
        && cmake --build "$work_dir/$name" --parallel "$jobs" >>"$work_dir/$name.log" 2>&1 \
        && cmake --install "$work_dir/$name" >>"$work_dir/$name.log" 2>&1 \
        || { cat "$work_dir/$name.log" >&2; return 1; }
}

# No SIMD: it needs an assembler, and the plug-in decodes no JPEG on a hot path.
jpeg_src="$(find "$src_dir" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
build libjpeg-turbo "$jpeg_src" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF

png_src="$(find "$src_dir" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
build libpng "$png_src" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a"

# Two mends for the way JUCE includes libjpeg, made to the installed headers.
# JUCE includes jpeglib.h with JPEG_INTERNALS defined, which pulls in the
# library's private jpegint.h: install it beside the public headers.
cp "$jpeg_src/jpegint.h" "$prefix/include/jpegint.h"
# JUCE includes jpeglib.h inside a namespace of its own after <windows.h>; the
# Windows jconfig.h skips its `boolean` typedef once rpcndr.h has declared one at
# global scope, which leaves JUCE's namespace without it. Declare it always: it
# is the same type rpcndr.h declares, so the two never conflict.
jconfig="$prefix/include/jconfig.h"
grep -q '^#ifndef __RPCNDR_H__' "$jconfig"
sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/c\typedef unsigned char boolean; /* same as rpcndr.h, declared in every scope that includes this */' "$jconfig"
grep -q '^typedef unsigned char boolean;' "$jconfig"

test -f "$prefix/lib/libjpeg.a"
test -f "$prefix/lib/libpng16.a" || test -f "$prefix/lib/libpng.a"
rm -rf "$src_dir" "$work_dir"
touch "$stamp"
echo "windows-deps: installed into $prefix"
