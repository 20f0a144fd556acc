/*
 * Times the writing of an already built document with vesk or with RapidJSON; each loop keeps the
 * length of the last text and passes it to setBytes after the loop, which turns it into
 * throughput.
 */
#include "timed_loops.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>

namespace vesk_bench {

void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void timeVeskWrite(benchmark::State& state, const vesk_doc* doc) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        vesk_owned_str out = vesk_doc_serialize(doc, "\t", 1, nullptr);
        bytes = out.len;
        benchmark::DoNotOptimize(out.ptr);
        vesk_owned_str_free(&out);
    }
    setBytes(state, bytes);
}

void timeRapidjsonWrite(benchmark::State& state, const rapidjson::Document& doc) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Made anew each iteration, since a reused buffer would keep the earlier text in front.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    setBytes(state, bytes);
}

}  // namespace vesk_bench
