// Parsing the same data as the peers: a JSON DOM parser, a TOML parser and a
// configuration-file library, each reading its own format into its own tree,
// against vesk_doc_parse building its node store.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <libconfig.h++>
#include <sstream>
#include <toml.hpp>

#include "corpus.h"
#include "vesk.h"

namespace {

const vesk_bench::Corpus& corpus() {
    static const vesk_bench::Corpus c = vesk_bench::makeCorpus(2000);
    return c;
}

void setBytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseVesk(benchmark::State& state) {
    const std::string& text = corpus().vesk;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
        benchmark::DoNotOptimize(doc);
        vesk_doc_free(doc);
    }
    setBytes(state, text);
}
BENCHMARK(BM_ParseVesk);

void BM_ParseJsonRapidjson(benchmark::State& state) {
    const std::string& text = corpus().json;
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("json does not parse");
        benchmark::DoNotOptimize(doc);
    }
    setBytes(state, text);
}
BENCHMARK(BM_ParseJsonRapidjson);

void BM_ParseTomlToml11(benchmark::State& state) {
    const std::string& text = corpus().toml;
    for (auto _ : state) {
        std::istringstream in(text);
        // The comment-keeping value type: like vesk, it keeps every comment.
        benchmark::DoNotOptimize(toml::parse<toml::preserve_comments>(in, "bench.toml"));
    }
    setBytes(state, text);
}
BENCHMARK(BM_ParseTomlToml11);

void BM_ParseLibconfig(benchmark::State& state) {
    const std::string& text = corpus().libconfig;
    for (auto _ : state) {
        libconfig::Config config;
        config.readString(text);
        benchmark::DoNotOptimize(config.getRoot().getLength());
    }
    setBytes(state, text);
}
BENCHMARK(BM_ParseLibconfig);

}  // namespace
