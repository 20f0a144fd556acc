#!/bin/sh
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for SECONDS
# (default 60) from its corpus in fuzz/corpus/<target>/. Afterwards the corpus
# is minimized together with the new inputs: only inputs that reach code the
# others do not are kept (one file per input, named by its hash). An input
# that breaks a check is saved as build-fuzz/crashes/<target>-* and stops the
# script.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: fuzz_parse fuzz_edit fuzz_order
set -e
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets="${*:-fuzz_parse fuzz_edit fuzz_order}"

[ -f build-fuzz/CMakeCache.txt ] ||
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVESK_FUZZ=ON -DVESK_BUILD_TESTS=OFF
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets
mkdir -p build-fuzz/crashes

for target in $targets; do
    corpus="fuzz/corpus/$target"
    found="build-fuzz/found/$target"
    minimal="build-fuzz/minimal/$target"
    rm -rf "$found" "$minimal"
    mkdir -p "$found" "$minimal" "$corpus"
    # New inputs go to the first directory; the corpus is only read.
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="build-fuzz/crashes/$target-" -print_final_stats=1 "$found" "$corpus"
    # Edges alone, not hit counts, decide what is kept: a few hundred inputs.
    "build-fuzz/fuzz/$target" -merge=1 -use_counters=0 "$minimal" "$corpus" "$found" 2>&1 |
        grep -E "MERGE-OUTER: [0-9]+ new files" || true
    rm -rf "$corpus" "$found"
    mv "$minimal" "$corpus"
    echo "$target: $(ls "$corpus" | wc -l) inputs in $corpus"
done
