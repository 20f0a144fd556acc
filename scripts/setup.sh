#!/bin/sh
# Installs what building and testing libvesk needs on Debian 12: the build
# tools and GoogleTest, clang with its libFuzzer runtime for the fuzz targets,
# and valgrind; with --bench, also what the benchmarks need, with --dll what
# cross-building and checking the Windows DLL needs. Idempotent: installs
# only what is missing.
set -e
packages="cmake ninja-build g++ libgtest-dev binutils clang libclang-rt-14-dev valgrind libcli11-dev nlohmann-json3-dev"
for option in "$@"; do
    case "$option" in
        --bench) packages="$packages pkg-config libbenchmark-dev rapidjson-dev libtoml11-dev libconfig++-dev libsimdjson-dev" ;;
        --dll) packages="$packages g++-mingw-w64-x86-64-posix wine64" ;;
        *) echo "usage: setup.sh [--bench] [--dll]" >&2; exit 2 ;;
    esac
done
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
