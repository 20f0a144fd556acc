// One benchmark per stage of the library, and the C interface end to end.
#include <benchmark/benchmark.h>

#include "corpus.h"
#include "store/node_store.h"
#include "text/store_reader.h"
#include "text/store_writer.h"
#include "vesk.h"

namespace {

constexpr int kServices = 2000;

const vesk_bench::Corpus& corpus() {
    static const vesk_bench::Corpus c = vesk_bench::makeCorpus(kServices);
    return c;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus().vesk.size()));
}

// The reader into a bare node store, without the C interface's document.
void BM_Read(benchmark::State& state) {
    for (auto _ : state) {
        vesk::NodeStore store;
        vesk::readDocument(corpus().vesk, "", store);
        benchmark::DoNotOptimize(store.slotCount());
    }
    setBytes(state);
}
BENCHMARK(BM_Read);

void BM_Write(benchmark::State& state) {
    vesk::NodeStore store;
    vesk::readDocument(corpus().vesk, "", store);
    for (auto _ : state) benchmark::DoNotOptimize(vesk::writeDocument(store, "\t"));
    setBytes(state);
}
BENCHMARK(BM_Write);

vesk_doc* parseDoc() { return vesk_doc_parse(corpus().vesk.data(), corpus().vesk.size(), nullptr, nullptr); }

// Orders a freshly parsed document each time: ordering sorted input again
// would measure less work.
template <class Order>
void orderBench(benchmark::State& state, Order order) {
    for (auto _ : state) {
        state.PauseTiming();
        vesk_doc* doc = parseDoc();
        state.ResumeTiming();
        order(doc);
        state.PauseTiming();
        vesk_doc_free(doc);
        state.ResumeTiming();
    }
    setBytes(state);
}

void BM_OrderDocument(benchmark::State& state) {
    orderBench(state, [](vesk_doc* doc) { vesk_doc_order(doc); });
}
BENCHMARK(BM_OrderDocument);

void BM_OrderInPlace(benchmark::State& state) {
    orderBench(state, [](vesk_doc* doc) { vesk_node_order(doc, vesk_doc_root(doc)); });
}
BENCHMARK(BM_OrderInPlace);

void BM_ParseAndSerialize(benchmark::State& state) {
    for (auto _ : state) {
        vesk_doc* doc = parseDoc();
        vesk_owned_str out = vesk_doc_serialize(doc, "\t", 1, nullptr);
        benchmark::DoNotOptimize(out.len);
        vesk_owned_str_free(&out);
        vesk_doc_free(doc);
    }
    setBytes(state);
}
BENCHMARK(BM_ParseAndSerialize);

// The error path: the whole text is read, then the last line fails.
void BM_ParseError(benchmark::State& state) {
    const std::string text = corpus().vesk + "broken {\n";
    for (auto _ : state) {
        vesk_error err{};
        benchmark::DoNotOptimize(vesk_doc_parse(text.data(), text.size(), "bench", &err));
        vesk_error_clear(&err);
    }
    setBytes(state);
}
BENCHMARK(BM_ParseError);

}  // namespace
