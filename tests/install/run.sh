#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds the tiny native
# hosts against it (find_package, and pkg-config) and runs them on the sample.
set -euo pipefail
build="$1" source="$2" sample="$3"
work="$(realpath "$(mktemp -d)")"  # the path the client sees as its own
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/install/host" -B "$work/host" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/host" >/dev/null
lib="$(dirname "$(find "$work/prefix" -name 'libqevbank.so' | head -n 1)")"
LD_LIBRARY_PATH="$lib" "$work/host/host" "$sample"
LD_LIBRARY_PATH="$lib" "$work/host/session" "$sample"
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

# The sample data set is installed, and the installed client takes it
# without --data, found from its own folder: also once the prefix has moved.
installed="$(find "$work/prefix" -path '*/qevbank/sample/bacs.qev')"
[ -n "$installed" ] || { echo "the sample data set is not installed" >&2; exit 1; }
cmp "$sample/bacs.qev" "$installed"
cmp "$sample/bacsi.qev" "$(dirname "$installed")/bacsi.qev"
mv "$work/prefix" "$work/moved"
installed="$work/moved/${installed#"$work/prefix/"}"
client="$work/moved/bin/qevbank"
help="$(env -u QEVBANK_DATA "$client" --help)"
grep -qF "$(dirname "$installed")/" <<<"$help" ||
  { echo "the installed client does not default to $(dirname "$installed")/" >&2; exit 1; }
grep -q sort_code <<<"$(env -u QEVBANK_DATA "$client" show --key 2)"
# QEVBANK_DATA chooses another folder, and --data wins over it.
status=0; QEVBANK_DATA=/nonexistent/qevbank/ "$client" show --key 2 >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || { echo "QEVBANK_DATA was not taken (exit $status)" >&2; exit 1; }
grep -q sort_code <<<"$(QEVBANK_DATA=/nonexistent/qevbank/ "$client" --data "$sample" show --key 2)"
# Without its installed data set the installed client does not fall back to
# the build's.
mv "$installed" "$work/bacs.qev"
status=0; env -u QEVBANK_DATA "$client" show --key 2 >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || { echo "the installed client read another data set (exit $status)" >&2; exit 1; }
