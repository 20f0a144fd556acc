#!/bin/sh
# Builds vesk_compare in build-bench (Release), runs it, and prints its
# medians as Markdown tables of ratios: the library against RapidJSON and
# simdjson on a 20 MB configuration (time and heap) and on small ones, and
# the time per operation of editing as containers grow; then the peak
# resident memory of the tool's check, format, json and get on the 20 MB
# file (/usr/bin/time). The repetitions of all benchmarks run interleaved in
# random order, so that a change of load on a shared machine weighs on both
# sides of a ratio alike. Progress goes to standard error; extra arguments
# go to the benchmark binary (e.g. --benchmark_filter=Edit).
# Needs scripts/setup.sh --bench. Takes about five minutes.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target vesk_compare vesk_corpus vesk >&2
build-bench/bench/vesk_compare --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_out=build-bench/compare.json --benchmark_out_format=json "$@" >&2

input=build-bench/tool_input.vesk
build-bench/bench/vesk_corpus 20000000 "$input"
{
    printf '{"file_bytes": %s' "$(wc -c <"$input")"
    for command in check format json get; do
        path=
        [ "$command" = get ] && path=settings.region
        /usr/bin/time -f %M -o build-bench/tool_time.txt build-bench/tools/vesk "$command" "$input" $path \
            >/dev/null 2>&1
        printf ', "%s": %s' "$command" "$(tail -n 1 build-bench/tool_time.txt)"
    done
    printf '}\n'
} >build-bench/tool_memory.json
rm -f "$input" build-bench/tool_time.txt
python3 scripts/bench_table.py build-bench/compare.json build-bench/tool_memory.json
