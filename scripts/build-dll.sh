#!/bin/sh
# Cross-builds the 64-bit Windows DLL (build-dll/bin/libvesk_ffi.dll, with
# vesk.exe beside it) against the universal C runtime, runs its checks under
# wine (among them a document nested a million levels deep on a 1 MiB
# main-thread stack, a caller's FILE*, and file names outside the ANSI code
# page), then packs the
# download for Windows users: build-dll/vesk-VERSION-win64.zip with the DLL,
# its import library, a .def file for MSVC's lib tool, vesk.h, vesk.exe and a
# README.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh --dll
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build-dll/wine}"
cmake -S . -B build-dll -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-ucrt.cmake -DCMAKE_BUILD_TYPE=Release \
    -DVESK_BUILD_TESTS=OFF
cmake --build build-dll
# One wine server for all the checks, with wine's own services started
# beforehand. Started and stopped with each program, it lets a program that
# starts while the last one's server shuts down fail; and services a check
# started would hold its output open, so that the check never ends.
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p >/dev/null 2>&1
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null
ctest --test-dir build-dll --output-on-failure --no-tests=error
(cd build-dll && cpack --config CPackConfig.cmake -B "$PWD")
