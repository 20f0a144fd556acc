// Small documents, where a fixed cost per document weighs most: parse +
// free and serialize of a ~0.5 KB, a 16 KB and a 64 KB generated
// configuration, many times over, against RapidJSON's Document::Parse (and
// delete) and Writer on the JSON twins; and the heap blocks, bytes and page
// faults of one parse. The argument of each benchmark is the size class.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "compare_bench.h"
#include "config_corpus.h"
#include "heap_count.h"
#include "timed_loops.h"
#include "vesk.h"

namespace vesk_bench {

namespace {

constexpr int kRepetitions = 9;
constexpr int kFaultRuns = 1000;  // parses over which page faults are counted

const ConfigTwin& twinOf(std::int64_t sizeClass) {
    static std::map<std::int64_t, ConfigTwin> twins;
    auto found = twins.find(sizeClass);
    if (found == twins.end()) {
        ConfigTwin t = sizeClass < 1024 ? makeSmallConfigTwin() : makeConfigTwin(static_cast<std::size_t>(sizeClass));
        vesk_doc* doc = vesk_doc_parse(t.vesk.data(), t.vesk.size(), nullptr, nullptr);
        rapidjson::Document json;
        json.Parse(t.json.data(), t.json.size());
        if (doc == nullptr || json.HasParseError() || json.MemberCount() != vesk_map_len(doc, vesk_doc_root(doc))) {
            std::fprintf(stderr, "vesk_compare: the small twins of size class %lld disagree\n",
                         static_cast<long long>(sizeClass));
            std::abort();
        }
        vesk_doc_free(doc);
        found = twins.emplace(sizeClass, std::move(t)).first;
    }
    return found->second;
}

void BM_SmallParseVesk(benchmark::State& state) {
    const std::string& text = twinOf(state.range(0)).vesk;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
        benchmark::DoNotOptimize(doc);
        vesk_doc_free(doc);
    }
    setBytes(state, text.size());
}

void BM_SmallParseRapidjson(benchmark::State& state) {
    const std::string& text = twinOf(state.range(0)).json;
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(&doc);
    }
    setBytes(state, text.size());
}

void BM_SmallSerializeVesk(benchmark::State& state) {
    const std::string& text = twinOf(state.range(0)).vesk;
    vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
    timeVeskWrite(state, doc);
    vesk_doc_free(doc);
}

void BM_SmallSerializeRapidjson(benchmark::State& state) {
    const std::string& text = twinOf(state.range(0)).json;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    timeRapidjsonWrite(state, doc);
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Counted, not timed: the blocks and bytes one parse allocates and holds
// (the peak and what is live before the free), and the page faults per
// parse over many rounds of parse + free. `parse` returns a callable that
// frees what it parsed.
template <class Parse>
void countSmall(benchmark::State& state, Parse parse) {
    for (auto _ : state) {
        heapCountStart();
        auto release = parse();
        const HeapCount c = heapCountStop();
        release();
        const long before = minorFaults();
        for (int i = 0; i < kFaultRuns; ++i) parse()();
        state.counters["faults_per_parse"] = static_cast<double>(minorFaults() - before) / kFaultRuns;
        state.counters["held_bytes"] = static_cast<double>(c.live);
        state.counters["peak_bytes"] = static_cast<double>(c.peak);
        state.counters["allocations"] = static_cast<double>(c.allocations);
    }
}

void BM_SmallHeapVesk(benchmark::State& state) {
    const std::string& text = twinOf(state.range(0)).vesk;
    countSmall(state, [&text] {
        vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
        return [doc] { vesk_doc_free(doc); };
    });
}

void BM_SmallHeapRapidjson(benchmark::State& state) {
    const std::string& text = twinOf(state.range(0)).json;
    countSmall(state, [&text] {
        auto* doc = new rapidjson::Document;
        doc->Parse(text.data(), text.size());
        return [doc] { delete doc; };
    });
}

}  // namespace

void registerSmallDocBenchmarks() {
    constexpr std::int64_t kSizes[] = {512, 16 << 10, 64 << 10};
    for (auto* b : {benchmark::RegisterBenchmark("BM_SmallParseVesk", BM_SmallParseVesk),
                    benchmark::RegisterBenchmark("BM_SmallParseRapidjson", BM_SmallParseRapidjson),
                    benchmark::RegisterBenchmark("BM_SmallSerializeVesk", BM_SmallSerializeVesk),
                    benchmark::RegisterBenchmark("BM_SmallSerializeRapidjson", BM_SmallSerializeRapidjson)}) {
        for (std::int64_t size : kSizes) b->Arg(size);
        b->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.05);
    }
    for (auto* b : {benchmark::RegisterBenchmark("BM_SmallHeapVesk", BM_SmallHeapVesk),
                    benchmark::RegisterBenchmark("BM_SmallHeapRapidjson", BM_SmallHeapRapidjson)}) {
        for (std::int64_t size : kSizes) b->Arg(size);
        b->Iterations(1)->Repetitions(1);
    }
}

}  // namespace vesk_bench
