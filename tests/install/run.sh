#!/bin/sh
# Installs the build into a temporary prefix and uses it as a user would:
# builds the example program against it through pkg-config and through
# find_package(vesk), and a C++ program using vesk.hpp through pkg-config,
# runs them and the installed tool, and checks that each loads the installed
# library by its versioned name.
#   run.sh BUILD_DIR SOURCE_DIR C_COMPILER VERSION SONAME CXX_COMPILER
build=$1 source=$2 cc=$3 version=$4 soname=$5 cxx=$6
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
pc=$(find "$prefix" -name vesk.pc)
[ -n "$pc" ] || fail "no vesk.pc installed"
libdir=$(dirname "$(dirname "$pc")")
[ -f "$prefix/include/vesk.h" ] || fail "no include/vesk.h installed"
[ -f "$prefix/include/vesk.hpp" ] || fail "no include/vesk.hpp installed"
[ -L "$libdir/libvesk_ffi.so" ] && [ -L "$libdir/$soname" ] || fail "no links libvesk_ffi.so and $soname"
readelf -d "$libdir/libvesk_ffi.so.$version" | grep -q "SONAME.*\[$soname\]" ||
    fail "libvesk_ffi.so.$version lacks the SONAME $soname"

# Fails unless the program loads the installed library under its SONAME.
check_program() {
    loaded=$(ldd "$1" | sed -n "s/^[[:space:]]*$soname => \([^ ]*\) .*/\1/p")
    [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$libdir/$soname")" ] ||
        fail "$1 does not load $libdir/$soname"
}
input='limits {
reads 10
}'
expected='limits {
  reads 10
}'

export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion vesk)" = "$version" ] || fail "pkg-config --modversion vesk"
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Werror -o "$work/pc_roundtrip" "$source/examples/roundtrip.c" \
    $(pkg-config --cflags --libs vesk) -Wl,-rpath,"$(pkg-config --variable=libdir vesk)" ||
    fail "building through pkg-config"
check_program "$work/pc_roundtrip"
[ "$("$work/pc_roundtrip" "$input")" = "$expected" ] || fail "the pkg-config build's output"

cat >"$work/roundtrip.cpp" <<'EOF'
#include <iostream>

#include "vesk.hpp"

int main(int, char** argv) { std::cout << vesk::document::parse(argv[1]).dump("  "); }
EOF
# shellcheck disable=SC2046
"$cxx" -std=c++17 -Wall -Werror -o "$work/pc_roundtrip_cpp" "$work/roundtrip.cpp" \
    $(pkg-config --cflags --libs vesk) -Wl,-rpath,"$(pkg-config --variable=libdir vesk)" ||
    fail "building the C++ binding through pkg-config"
check_program "$work/pc_roundtrip_cpp"
[ "$("$work/pc_roundtrip_cpp" "$input")" = "$expected" ] || fail "the C++ pkg-config build's output"

cmake -S "$(dirname "$0")/consumer" -B "$work/consumer" -G Ninja -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_PREFIX_PATH="$prefix" -DVESK_VERSION="$version" -DVESK_EXAMPLE="$source/examples/roundtrip.c" \
    >"$work/cmake.log" 2>&1 && cmake --build "$work/consumer" >>"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; fail "building through find_package(vesk)"; }
check_program "$work/consumer/roundtrip"
[ "$("$work/consumer/roundtrip" "$input")" = "$expected" ] || fail "the find_package build's output"

printf '%s\n' "$input" >"$work/in.vesk"
check_program "$prefix/bin/vesk"
[ "$("$prefix/bin/vesk" format "$work/in.vesk")" = "$(printf 'limits {\n\treads 10\n}')" ] ||
    fail "the installed vesk tool's output"
echo "installed into a temporary prefix; pkg-config (C and C++) and find_package(vesk) builds and the tool ran"
