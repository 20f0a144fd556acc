// The timed loops the comparison benchmarks share: writing a document with
// the library and with RapidJSON, and the throughput a benchmark reports.
#pragma once

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstddef>

#include "vesk.h"

namespace vesk_bench {

// Reports `bytes` per iteration as the benchmark's throughput, and as the
// counter "bytes".
void setBytes(benchmark::State& state, std::size_t bytes);

// Writes `doc` with vesk_doc_serialize (tab indentation) each iteration; the
// throughput is the text's length. The caller keeps `doc`.
void timeVeskWrite(benchmark::State& state, const vesk_doc* doc);

// Writes `doc` as compact JSON with RapidJSON's Writer each iteration.
void timeRapidjsonWrite(benchmark::State& state, const rapidjson::Document& doc);

}  // namespace vesk_bench
