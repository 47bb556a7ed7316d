#!/usr/bin/env bash
# Installs the Debian packages the build and its tests need, when missing.
# With --arm it also installs the cross compilers, qemu-user and the arm64
# and armhf libraries for the ARM test runs.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config zlib1g-dev libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev nlohmann-json3-dev libcsv-dev libsqlite3-dev binutils default-jdk-headless junit5)
# The PostgreSQL extension (bindings/postgres): the server and PGXS.
packages+=(postgresql-15 postgresql-server-dev-15)
# The Python package (bindings/python), built and tested with Debian's interpreter.
packages+=(python3-dev python3-venv python3-setuptools python3-pybind11 python3-pytest python3-stdnum python3-mypy)
# Its data-work tests: a DataFrame, and a Dask dataframe on a local cluster of worker processes.
packages+=(python3-pandas python3-dask python3-distributed)
# Node and npm for bindings/node, unless a node with its own npm is there.
command -v npm >/dev/null || packages+=(nodejs npm)
arm=0
[ "${1:-}" = "--arm" ] && arm=1
if [ "$arm" = 1 ]; then
  packages+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user
             zlib1g-dev:arm64 zlib1g-dev:armhf libgtest-dev:arm64 libgtest-dev:armhf
             libcsv-dev:arm64 libcsv-dev:armhf libsodium-dev:arm64 libsodium-dev:armhf)
fi

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0

if [ "$arm" = 1 ]; then
  for a in arm64 armhf; do
    dpkg --print-foreign-architectures | grep -qx "$a" || $sudo dpkg --add-architecture "$a"
  done
fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
