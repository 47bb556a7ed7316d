#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds the tiny native
# hosts against it (find_package, and pkg-config) and runs them on the sample.
set -euo pipefail
build="$1" source="$2" sample="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/install/host" -B "$work/host" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/host" >/dev/null
lib="$(dirname "$(find "$work/prefix" -name 'libqevbank.so' | head -n 1)")"
LD_LIBRARY_PATH="$lib" "$work/host/host" "$sample"
# The host that writes VQDir and testNumbers must hold copies of them, or it
# would not show that the library reads the executable's copies.
if command -v readelf >/dev/null; then
  for name in VQDir testNumbers; do
    readelf -rW "$work/host/exported_data" | grep -q "_COPY .* $name" ||
      { echo "exported_data has no copy relocation for $name" >&2; exit 1; }
  done
fi
LD_LIBRARY_PATH="$lib" "$work/host/exported_data" "$sample"
PKG_CONFIG_PATH="$lib/pkgconfig" cc -o "$work/host-pc" "$source/tests/install/host/main.c" \
  $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs qevbank)
LD_LIBRARY_PATH="$lib" "$work/host-pc" "$sample"
PKG_CONFIG_PATH="$lib/pkgconfig" cc -fPIE -pie -o "$work/exported-pc" "$source/tests/install/host/exported_data.c" \
  $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs qevbank)
LD_LIBRARY_PATH="$lib" "$work/exported-pc" "$sample"
"$work/prefix/bin/qevbank" --data "$sample" show --key 2 >/dev/null
