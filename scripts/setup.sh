#!/bin/sh
# Installs what building libvesk and the vesk tool needs on Debian 12: the
# compiler, CMake and Ninja, and the tool's CLI11 and nlohmann/json headers.
# Each option adds what more a task needs:
#   --tests  GoogleTest, pkg-config, clang with its libFuzzer runtime for the
#            fuzz targets, and valgrind
#   --bench  the benchmarks and their peers
#   --dll    cross-building, checking and packing the Windows DLL
#   --bindings  testing the Python and C# bindings: pytest, pip and setuptools
#            (installing the Python package), and Mono
# Idempotent: installs only what is missing.
set -e
packages="cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libdtl-dev"
for option in "$@"; do
    case "$option" in
        --tests) packages="$packages libgtest-dev binutils pkg-config clang libclang-rt-14-dev valgrind" ;;
        --bench) packages="$packages pkg-config libbenchmark-dev rapidjson-dev libtoml11-dev libconfig++-dev libsimdjson-dev time" ;;
        --dll) packages="$packages g++-mingw-w64-x86-64-win32 wine64" ;;
        --bindings) packages="$packages python3-pytest python3-pip python3-setuptools mono-mcs mono-runtime" ;;
        *) echo "usage: setup.sh [--tests] [--bench] [--dll] [--bindings]" >&2; exit 2 ;;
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
