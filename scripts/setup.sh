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
#   --editors  the VS Code extension and the editor tests: Node.js and npm
#            (unless npm is there already, from any source), Neovim, and the
#            npm packages of editors/vscode/package-lock.json (npm ci)
# Idempotent: installs only what is missing, and runs npm ci again only when
# the lock file changed since it last ran.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
editors=""
packages="cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libdtl-dev"
for option in "$@"; do
    case "$option" in
        --tests) packages="$packages libgtest-dev binutils pkg-config clang libclang-rt-14-dev valgrind" ;;
        --bench) packages="$packages pkg-config libbenchmark-dev rapidjson-dev libtoml11-dev libconfig++-dev libsimdjson-dev time" ;;
        --dll) packages="$packages g++-mingw-w64-x86-64-win32 wine64" ;;
        --bindings) packages="$packages python3-pytest python3-pip python3-setuptools mono-mcs mono-runtime" ;;
        # Debian's npm conflicts with the Node.js packages that carry their own.
        --editors)
            editors=1
            packages="$packages neovim"
            command -v npm >/dev/null 2>&1 || packages="$packages nodejs npm" ;;
        *) echo "usage: setup.sh [--tests] [--bench] [--dll] [--bindings] [--editors]" >&2; exit 2 ;;
    esac
done
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
if [ -n "$editors" ]; then
    vscode="$root/editors/vscode"
    stamp="$vscode/node_modules/.installed-lock.json"
    if ! cmp -s "$vscode/package-lock.json" "$stamp"; then
        (cd "$vscode" && npm ci --no-audit --no-fund)
        cp "$vscode/package-lock.json" "$stamp"
    fi
fi
