// One benchmark per stage of the library, and the C interface end to end.
#include <benchmark/benchmark.h>

#include "corpus.h"
#include "ffi/conversions.h"
#include "ffi/document.h"
#include "text/lexer.h"
#include "text/parser.h"
#include "text/serializer.h"
#include "vesk.h"

namespace {

constexpr int kServices = 2000;

const vesk_bench::Corpus& corpus() {
    static const vesk_bench::Corpus c = vesk_bench::makeCorpus(kServices);
    return c;
}

vesk::Block parsed() {
    vesk::Parser parser(corpus().vesk, "");
    return parser.parseDocument();
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus().vesk.size()));
}

void BM_Lex(benchmark::State& state) {
    const std::string& text = corpus().vesk;
    for (auto _ : state) {
        vesk::Lexer lexer(text);
        std::size_t tokens = 0;
        while (lexer.next().kind != vesk::TokenKind::EndOfFile) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    setBytes(state);
}
BENCHMARK(BM_Lex);

void BM_Parse(benchmark::State& state) {
    for (auto _ : state) {
        vesk::Parser parser(corpus().vesk, "");
        benchmark::DoNotOptimize(parser.parseDocument());
    }
    setBytes(state);
}
BENCHMARK(BM_Parse);

void BM_Import(benchmark::State& state) {
    const vesk::Block root = parsed();
    for (auto _ : state) {
        vesk::NodeStore store;
        vesk::importDocument(store, root);
        benchmark::DoNotOptimize(store.slotCount());
    }
    setBytes(state);
}
BENCHMARK(BM_Import);

void BM_Export(benchmark::State& state) {
    vesk::NodeStore store;
    vesk::importDocument(store, parsed());
    for (auto _ : state) benchmark::DoNotOptimize(vesk::exportDocument(store));
    setBytes(state);
}
BENCHMARK(BM_Export);

void BM_Write(benchmark::State& state) {
    const vesk::Block root = parsed();
    for (auto _ : state) benchmark::DoNotOptimize(vesk::Serializer::serializeEntries(root, 0, "\t"));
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
