#!/bin/sh
# Builds vesk_compare in build-bench (Release), runs it, and prints its
# medians as Markdown tables of ratios: the library against RapidJSON and
# simdjson on a 20 MB configuration (time and heap), and the time per
# operation of editing as containers grow. The repetitions of all benchmarks
# run interleaved in random order, so that a change of load on a shared
# machine weighs on both sides of a ratio alike. Progress goes to standard error;
# extra arguments go to the benchmark binary (e.g. --benchmark_filter=Edit).
# Needs scripts/setup.sh --bench. Takes about three minutes.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target vesk_compare >&2
build-bench/bench/vesk_compare --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_out=build-bench/compare.json --benchmark_out_format=json "$@" >&2
python3 scripts/bench_table.py build-bench/compare.json
