#!/bin/sh
# Builds vesk_compare in build-bench (Release), runs it, and prints its
# medians as Markdown tables of ratios: the library against RapidJSON and
# simdjson on a 20 MB configuration (time and heap) and on small ones, and
# the time per operation of editing as containers grow; then the peak
# resident memory of the tool's check, format, json, get, set -w and sort -w
# on the 20 MB file, and the time of set -w and sort -w against the same
# edits written in canonical form (/usr/bin/time). The repetitions of all benchmarks run interleaved in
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
copy=build-bench/tool_edit.vesk
build-bench/bench/vesk_corpus 20000000 "$input"
# Each command three times; its peak memory and its median wall time. The
# editing commands rewrite a fresh copy each time, in place as spliced
# text and, as the ratio's other side in the same run, in canonical form.
{
    printf '{"file_bytes": %s' "$(wc -c <"$input")"
    for command in check format json get set set_canonical sort sort_canonical; do
        : >build-bench/tool_runs.txt
        for run in 1 2 3; do
            cp "$input" "$copy"
            case $command in
                get) set -- get "$input" settings.region ;;
                set) set -- set -w "$copy" settings.region eu-west-2 ;;
                set_canonical) set -- set -w --canonical "$copy" settings.region eu-west-2 ;;
                sort) set -- sort -w "$copy" ;;
                sort_canonical) set -- sort -w --canonical "$copy" ;;
                *) set -- "$command" "$input" ;;
            esac
            /usr/bin/time -f '%M %e' -o build-bench/tool_time.txt build-bench/tools/vesk "$@" >/dev/null 2>&1
            tail -n 1 build-bench/tool_time.txt >>build-bench/tool_runs.txt
        done
        printf ', "%s": %s, "%s_seconds": %s' "$command" "$(sort -n build-bench/tool_runs.txt | tail -n 1 | cut -d' ' -f1)" \
            "$command" "$(cut -d' ' -f2 build-bench/tool_runs.txt | sort -n | sed -n 2p)"
    done
    printf '}\n'
} >build-bench/tool_memory.json
rm -f "$input" "$copy" build-bench/tool_time.txt build-bench/tool_runs.txt
python3 scripts/bench_table.py build-bench/compare.json build-bench/tool_memory.json
