// vesk_compare: checks the generated configuration once, then runs the
// comparison and editing-scale benchmarks with Google Benchmark's flags.
#include <benchmark/benchmark.h>

#include "compare_bench.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vesk_bench::checkConfigTwin();
    vesk_bench::registerCompareBenchmarks();
    vesk_bench::registerSmallDocBenchmarks();
    vesk_bench::registerEditScaleBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
