#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds a tiny native host
# against it twice (find_package and pkg-config) and runs it on the sample.
set -euo pipefail
build="$1" source="$2" sample="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/install/host" -B "$work/host" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/host" >/dev/null
lib="$(dirname "$(find "$work/prefix" -name 'libqevbank.so' | head -n 1)")"
LD_LIBRARY_PATH="$lib" "$work/host/host" "$sample"
PKG_CONFIG_PATH="$lib/pkgconfig" cc -o "$work/host-pc" "$source/tests/install/host/main.c" \
  $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs qevbank)
LD_LIBRARY_PATH="$lib" "$work/host-pc" "$sample"
"$work/prefix/bin/qevbank" --data "$sample" show --key 2 >/dev/null
