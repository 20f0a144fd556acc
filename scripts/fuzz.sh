#!/bin/sh
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for SECONDS
# (default 60) from its corpus in fuzz/corpus/<target>/. Afterwards the new
# inputs that reach code the corpus does not are added to it (one file per
# input, named by its hash). An input that breaks a check is saved as
# build-fuzz/crashes/<target>-* and stops the script. To shrink a corpus
# anew, merge it into an empty directory:
#   build-fuzz/fuzz/<target> -merge=1 -use_counters=0 NEW_DIR fuzz/corpus/<target>
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: fuzz_parse fuzz_edit fuzz_order fuzz_splice
set -e
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets="${*:-fuzz_parse fuzz_edit fuzz_order fuzz_splice}"

# Configures whenever the build files are missing, not only on the first
# run: a configure that failed (say, before clang was installed) leaves a
# cache behind but no build.ninja.
[ -f build-fuzz/build.ninja ] ||
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVESK_FUZZ=ON -DVESK_BUILD_TESTS=OFF
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets
mkdir -p build-fuzz/crashes

for target in $targets; do
    corpus="fuzz/corpus/$target"
    found="build-fuzz/found/$target"
    rm -rf "$found"
    mkdir -p "$found" "$corpus"
    # New inputs go to the first directory; the corpus is only read.
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="build-fuzz/crashes/$target-" -print_final_stats=1 "$found" "$corpus"
    # Only inputs that reach edges the corpus does not join it (hit counts
    # do not count), so it stays at a few hundred inputs and its files do
    # not churn from run to run.
    log="build-fuzz/merge-$target.log"
    if ! "build-fuzz/fuzz/$target" -merge=1 -use_counters=0 "$corpus" "$found" >"$log" 2>&1; then
        echo "$target: merge failed (see $log)" >&2
        exit 1
    fi
    rm -rf "$found"
    echo "$target: $(ls "$corpus" | wc -l) inputs in $corpus"
done
