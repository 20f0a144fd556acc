// vesk_compare: checks the generated configuration once, then runs the
// comparison and editing-scale benchmarks with Google Benchmark's flags.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>

#include "compare_bench.h"

int main(int argc, char** argv) {
    // Every block from the heap proper, and freed memory kept there. By
    // default glibc maps a large block on its own and unmaps it when freed,
    // and raises the size it does so from to the largest block freed so
    // far: whether a benchmark's blocks come back as fresh pages, a page
    // fault each (about 9 us on the machine these figures come from, 47 ms
    // for the 20 MB output), then depends on which benchmarks ran before it,
    // and fell on one side of a ratio or the other from run to run.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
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
