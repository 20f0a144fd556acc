// The library against the fastest JSON libraries on the same ~20 MB
// configuration: parsing, writing, the orderings, and the heap a parsed
// document holds. The vesk side goes through the C interface alone; the
// peers are RapidJSON's DOM (default allocator) and Writer, and simdjson's
// DOM parser as the fast anchor.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "compare_bench.h"
#include "config_corpus.h"
#include "heap_count.h"
#include "timed_loops.h"
#include "vesk.h"

namespace vesk_bench {

namespace {

constexpr std::size_t kDocumentBytes = 20'000'000;
constexpr int kRepetitions = 5;
constexpr int kOrderRepetitions = 3;

const ConfigTwin& twin() {
    static const ConfigTwin t = makeConfigTwin(kDocumentBytes);
    return t;
}

[[noreturn]] void die(const char* what, const char* detail) {
    std::fprintf(stderr, "vesk_compare: %s%s\n", what, detail ? detail : "");
    std::abort();
}

// The vesk text as a file in the temporary folder, for vesk_doc_parse_file;
// removed at exit.
const std::string& twinFile() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "vesk_compare_twin.vesk").string();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (f == nullptr || std::fwrite(twin().vesk.data(), 1, twin().vesk.size(), f) != twin().vesk.size() ||
            std::fclose(f) != 0) {
            die("cannot write ", p.c_str());
        }
        std::atexit([] { std::remove(twinFile().c_str()); });
        return p;
    }();
    return path;
}

vesk_doc* parseVesk() {
    const std::string& text = twin().vesk;
    return vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
}

// Times `parse` (state -> a new document) over and over; each document is
// freed outside the timing.
template <class Parse>
void timeParses(benchmark::State& state, std::size_t bytes, Parse parse) {
    for (auto _ : state) {
        vesk_doc* doc = parse(state);
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        vesk_doc_free(doc);
        state.ResumeTiming();
    }
    setBytes(state, bytes);
}

void BM_ParseVesk(benchmark::State& state) {
    const std::string& text = twin().vesk;
    timeParses(state, text.size(), [&text](benchmark::State&) {
        return vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
    });
}

void BM_ParseFileVesk(benchmark::State& state) {
    const std::string& path = twinFile();
    timeParses(state, twin().vesk.size(),
               [&path](benchmark::State&) { return vesk_doc_parse_file(path.c_str(), nullptr); });
}

// What vesk_doc_parse_file spares its caller: reading the same file into a
// buffer of its size, parsing that and freeing the buffer, with the same
// blocks made and freed in the same order.
void BM_ReadThenParseVesk(benchmark::State& state) {
    const std::string& path = twinFile();
    timeParses(state, twin().vesk.size(), [&path](benchmark::State& s) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const auto size = static_cast<std::size_t>(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        auto bytes = std::make_unique_for_overwrite<char[]>(size);
        if (std::fread(bytes.get(), 1, size, f) != size) s.SkipWithError("short read");
        std::fclose(f);
        return vesk_doc_parse(bytes.get(), size, nullptr, nullptr);
    });
}

void BM_ParseRapidjson(benchmark::State& state) {
    const std::string& text = twin().json;
    for (auto _ : state) {
        auto* doc = new rapidjson::Document;
        doc->Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        delete doc;
        state.ResumeTiming();
    }
    setBytes(state, text.size());
}

void BM_ParseSimdjson(benchmark::State& state) {
    const simdjson::padded_string text(twin().json);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("simdjson parse failed");
        benchmark::DoNotOptimize(root);
    }
    setBytes(state, text.size());
}

void BM_SerializeVesk(benchmark::State& state) {
    vesk_doc* doc = parseVesk();
    timeVeskWrite(state, doc);
    vesk_doc_free(doc);
}

void BM_SerializeRapidjson(benchmark::State& state) {
    rapidjson::Document doc;
    doc.Parse(twin().json.data(), twin().json.size());
    timeRapidjsonWrite(state, doc);
}

// Times `order` on a freshly parsed document each iteration, since every
// ordering leaves the document ordered.
template <class Order>
void timeOrdering(benchmark::State& state, Order order) {
    for (auto _ : state) {
        state.PauseTiming();
        vesk_doc* doc = parseVesk();
        state.ResumeTiming();
        order(doc);
        state.PauseTiming();
        vesk_doc_free(doc);
        state.ResumeTiming();
    }
    setBytes(state, twin().vesk.size());
}

void BM_DocOrder(benchmark::State& state) { timeOrdering(state, [](vesk_doc* doc) { vesk_doc_order(doc); }); }

void orderWeighted(vesk_doc* doc) {
    static const char* const keys[] = {"name", "port", "endpoints", "env", "replicas"};
    static const float weights[] = {3.0f, 2.0f, 1.5f, -1.0f, 0.5f};
    vesk_doc_order_weighted(doc, keys, weights, std::size(keys));
}

void BM_DocOrderWeighted(benchmark::State& state) { timeOrdering(state, orderWeighted); }

void BM_NodeOrderRoot(benchmark::State& state) {
    timeOrdering(state, [](vesk_doc* doc) { vesk_node_order(doc, vesk_doc_root(doc)); });
}

void report(benchmark::State& state, const HeapCount& c) {
    state.counters["held_bytes"] = static_cast<double>(c.live);
    state.counters["peak_bytes"] = static_cast<double>(c.peak);
    state.counters["allocations"] = static_cast<double>(c.allocations);
}

// Heap held by the parsed document (live after the parse), and the peak
// during the parse; the input text is not counted.
void BM_HeapParseVesk(benchmark::State& state) {
    for (auto _ : state) {
        heapCountStart();
        vesk_doc* doc = parseVesk();
        const HeapCount c = heapCountStop();
        vesk_doc_free(doc);
        report(state, c);
    }
}

void BM_HeapParseRapidjson(benchmark::State& state) {
    for (auto _ : state) {
        heapCountStart();
        auto* doc = new rapidjson::Document;
        doc->Parse(twin().json.data(), twin().json.size());
        const HeapCount c = heapCountStop();
        delete doc;
        report(state, c);
    }
}

// The same for vesk_doc_parse_file, whose peak includes the text it reads.
void BM_HeapParseFileVesk(benchmark::State& state) {
    const std::string& path = twinFile();
    for (auto _ : state) {
        heapCountStart();
        vesk_doc* doc = vesk_doc_parse_file(path.c_str(), nullptr);
        const HeapCount c = heapCountStop();
        vesk_doc_free(doc);
        report(state, c);
    }
}

// Peak during `order` of a parsed document, the document included; held is
// what the ordered document keeps.
template <class Order>
void countOrdering(benchmark::State& state, Order order) {
    for (auto _ : state) {
        heapCountStart();
        vesk_doc* doc = parseVesk();
        heapCountResetPeak();
        const std::int64_t before = heapCountNow().allocations;
        order(doc);
        HeapCount c = heapCountStop();
        c.allocations -= before;
        vesk_doc_free(doc);
        report(state, c);
    }
}

void BM_HeapDocOrder(benchmark::State& state) { countOrdering(state, [](vesk_doc* doc) { vesk_doc_order(doc); }); }
void BM_HeapDocOrderWeighted(benchmark::State& state) { countOrdering(state, orderWeighted); }

}  // namespace

void checkConfigTwin() {
    const ConfigTwin& t = twin();
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse(t.vesk.data(), t.vesk.size(), "generated", &err);
    if (doc == nullptr) die("the generated vesk document does not parse:\n", err.message);
    const uint64_t entries = vesk_map_len(doc, vesk_doc_root(doc));
    vesk_doc_free(doc);

    rapidjson::Document json;
    json.Parse(t.json.data(), t.json.size());
    if (json.HasParseError() || !json.IsObject()) die("the generated JSON does not parse", nullptr);
    if (json.MemberCount() != entries || entries != t.services + 1) {
        die("the vesk and JSON texts disagree on the number of top-level entries", nullptr);
    }
    std::fprintf(stderr, "vesk_compare: %zu services, vesk %zu bytes, JSON %zu bytes\n", t.services, t.vesk.size(),
                 t.json.size());
}

void registerCompareBenchmarks() {
    for (auto* b : {benchmark::RegisterBenchmark("BM_ParseVesk", BM_ParseVesk),
                    benchmark::RegisterBenchmark("BM_ParseFileVesk", BM_ParseFileVesk),
                    benchmark::RegisterBenchmark("BM_ReadThenParseVesk", BM_ReadThenParseVesk),
                    benchmark::RegisterBenchmark("BM_ParseRapidjson", BM_ParseRapidjson),
                    benchmark::RegisterBenchmark("BM_ParseSimdjson", BM_ParseSimdjson),
                    benchmark::RegisterBenchmark("BM_SerializeVesk", BM_SerializeVesk),
                    benchmark::RegisterBenchmark("BM_SerializeRapidjson", BM_SerializeRapidjson)}) {
        b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->MinTime(0.2);
    }
    for (auto* b : {benchmark::RegisterBenchmark("BM_DocOrder", BM_DocOrder),
                    benchmark::RegisterBenchmark("BM_DocOrderWeighted", BM_DocOrderWeighted),
                    benchmark::RegisterBenchmark("BM_NodeOrderRoot", BM_NodeOrderRoot)}) {
        // Each iteration parses a document outside the timing first.
        b->Unit(benchmark::kMillisecond)->Repetitions(kOrderRepetitions)->MinTime(0.2);
    }
    for (auto* b : {benchmark::RegisterBenchmark("BM_HeapParseVesk", BM_HeapParseVesk),
                    benchmark::RegisterBenchmark("BM_HeapParseFileVesk", BM_HeapParseFileVesk),
                    benchmark::RegisterBenchmark("BM_HeapParseRapidjson", BM_HeapParseRapidjson),
                    benchmark::RegisterBenchmark("BM_HeapDocOrder", BM_HeapDocOrder),
                    benchmark::RegisterBenchmark("BM_HeapDocOrderWeighted", BM_HeapDocOrderWeighted)}) {
        // Counted, not timed: one run gives the figure.
        b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
    }
}

}  // namespace vesk_bench
