// The benchmark families of vesk_compare, registered by its main(): the
// library against JSON libraries on one large configuration and on small
// ones, and the cost per operation of building, reading and emptying
// containers as they grow.
#pragma once

namespace vesk_bench {

// Generates the configuration and aborts with a message unless its vesk
// text parses and its JSON twin parses with as many top-level entries.
void checkConfigTwin();

void registerCompareBenchmarks();

void registerEditScaleBenchmarks();

// Parse + free and serialize of small documents, and their heap.
void registerSmallDocBenchmarks();

}  // namespace vesk_bench
