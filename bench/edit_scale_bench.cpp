// Editing as containers grow, through the C interface: each benchmark does N
// operations per iteration, so the time per operation (the reported time
// divided by N) stays flat when the total grows linearly with N. Freeing the
// document is left out of the timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compare_bench.h"
#include "vesk.h"

namespace vesk_bench {

namespace {

// Three runs per size show how much the timing varies from run to run.
constexpr int kRepetitions = 3;
// Tenfold steps make growth easy to see: a linear total rises about 10 times per step, a quadratic
// one about 100 times. The largest size must not exceed the number of strings keys() makes, as the
// loops index that vector without a bounds check.
constexpr int64_t kLinearSizes[] = {10'000, 100'000, 1'000'000};

// "k0", "k1", ...: the keys of the largest size, made once.
const std::vector<std::string>& keys() {
    // Filled on the first call and shared by the benchmarks from then on, so later calls cost no
    // string building.
    static const std::vector<std::string> k = [] {
        std::vector<std::string> out;
        out.reserve(1'000'000);
        for (int i = 0; i < 1'000'000; ++i) {
            std::string k = "k";
            // append returns a reference to the local string, so push_back stores a copy of it.
            out.push_back(k.append(std::to_string(i)));
        }
        return out;
    }();
    return k;
}

// N is the first argument given with Arg at registration.
std::size_t size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// The loops gather results in one flag instead of stopping at a failure; after timing, a cleared
// flag marks the run as failed rather than letting its time be reported as a good one.
void check(benchmark::State& state, bool ok) {
    if (!ok) state.SkipWithError("a C interface call failed");
}

// Must be called inside the timed loop while the clock runs, since it pauses and then resumes it.
void freeUntimed(benchmark::State& state, vesk_doc* doc) {
    state.PauseTiming();
    vesk_doc_free(doc);
    state.ResumeTiming();
}

// Each entry a new string node stored under the next key of the block.
bool fillBlock(vesk_doc* doc, vesk_node block, std::size_t n) {
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& k = keys()[i];
        // The keys differ from each other, so on an empty block each call adds an entry and never
        // replaces one. The &= still makes the call after an earlier failure, where && would skip
        // it.
        ok &= vesk_map_set(doc, block, k.data(), k.size(), vesk_new_string(doc, "value", 5)) == VESK_OK;
    }
    return ok;
}

// A keyed table of two columns under "t" in the root, each row under the
// next key.
vesk_node keyedTable(vesk_doc* doc, std::size_t n, bool& ok) {
    // Columns come first and the table is attached while empty, so the rows go into a table
    // already in the document. The flag is only ever cleared here, so the caller must start it as
    // true.
    const vesk_node table = vesk_new_keyed_table(doc);
    ok &= vesk_keyed_table_col_append(doc, table, "zone", 4) == VESK_OK;
    ok &= vesk_keyed_table_col_append(doc, table, "cpu", 3) == VESK_OK;
    ok &= vesk_map_set(doc, vesk_doc_root(doc), "t", 1, table) == VESK_OK;
    for (std::size_t i = 0; i < n; ++i) {
        const vesk_node row = vesk_new_row(doc);
        ok &= vesk_row_set(doc, row, "zone", 4, "eu-west-1a", 10) == VESK_OK;
        ok &= vesk_row_set(doc, row, "cpu", 3, "4", 1) == VESK_OK;
        const std::string& k = keys()[i];
        // The row gets its two cells before it enters the table, so one operation is four calls: a
        // new row, two cells and the keyed insert.
        ok &= vesk_keyed_table_row_set(doc, table, k.data(), k.size(), row) == VESK_OK;
    }
    return table;
}

// Each iteration starts from a new document; filling the same one twice would replace entries
// instead of adding them.
void BM_EditMapSet(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_new();
        ok &= fillBlock(doc, vesk_doc_root(doc), size(state));
        freeUntimed(state, doc);
    }
    check(state, ok);
}

void BM_EditArrayPush(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_new();
        const vesk_node array = vesk_new_array(doc);
        // The array joins the root while empty, so each push works on an attached container.
        ok &= vesk_map_set(doc, vesk_doc_root(doc), "a", 1, array) == VESK_OK;
        for (std::size_t i = 0; i < size(state); ++i) {
            ok &= vesk_array_push(doc, array, vesk_new_string(doc, "item", 4)) == VESK_OK;
        }
        freeUntimed(state, doc);
    }
    check(state, ok);
}

void BM_EditTableRowAppend(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_new();
        const vesk_node table = vesk_new_table(doc);
        for (const char* col : {"path", "method", "timeout"}) {
            // The interface takes lengths without the closing NUL, so "path" gives 4.
            ok &= vesk_table_col_append(doc, table, col, std::char_traits<char>::length(col)) == VESK_OK;
        }
        ok &= vesk_map_set(doc, vesk_doc_root(doc), "t", 1, table) == VESK_OK;
        for (std::size_t i = 0; i < size(state); ++i) {
            const vesk_node row = vesk_new_row(doc);
            ok &= vesk_row_set(doc, row, "path", 4, "/v1/orders", 10) == VESK_OK;
            ok &= vesk_row_set(doc, row, "method", 6, "GET", 3) == VESK_OK;
            ok &= vesk_row_set(doc, row, "timeout", 7, "250", 3) == VESK_OK;
            ok &= vesk_table_row_append(doc, table, row) == VESK_OK;
        }
        freeUntimed(state, doc);
    }
    check(state, ok);
}

void BM_EditKeyedRowSet(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_new();
        // The two columns and the attaching are timed too, but their number does not depend on N.
        // The returned handle is not needed here.
        keyedTable(doc, size(state), ok);
        freeUntimed(state, doc);
    }
    check(state, ok);
}

// Lookups leave the entries in place, so one document built before the loop serves every iteration
// and the build is not timed. Filling also makes the shared keys, which keeps their cost out of
// the timing.
void BM_EditMapGet(benchmark::State& state) {
    vesk_doc* doc = vesk_doc_new();
    const vesk_node root = vesk_doc_root(doc);
    bool ok = fillBlock(doc, root, size(state));
    for (auto _ : state) {
        for (std::size_t i = 0; i < size(state); ++i) {
            const std::string& k = keys()[i];
            // Each key was stored above, so a result of 0 counts as a failure.
            ok &= vesk_map_get(doc, root, k.data(), k.size()) != 0;
        }
    }
    vesk_doc_free(doc);
    check(state, ok);
}

void BM_EditKeyedRowGet(benchmark::State& state) {
    vesk_doc* doc = vesk_doc_new();
    bool ok = true;
    // Built outside the timed loop, as the lookups do not use the table up.
    const vesk_node table = keyedTable(doc, size(state), ok);
    for (auto _ : state) {
        for (std::size_t i = 0; i < size(state); ++i) {
            const std::string& k = keys()[i];
            ok &= vesk_keyed_table_row_get(doc, table, k.data(), k.size()) != 0;
        }
    }
    vesk_doc_free(doc);
    check(state, ok);
}

// Removes every key, first key first, from a block of N entries.
void BM_EditMapRemoveFront(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        // An iteration empties the block, so it has to be rebuilt each time, with the clock
        // stopped.
        state.PauseTiming();
        vesk_doc* doc = vesk_doc_new();
        const vesk_node root = vesk_doc_root(doc);
        ok &= fillBlock(doc, root, size(state));
        state.ResumeTiming();
        // Removing at the front is the hard case for ordered storage: if each removal moved the
        // entries after it, N = 10,000 would take 49,995,000 moves, and ten times the entries
        // about a hundred times as many.
        for (std::size_t i = 0; i < size(state); ++i) {
            const std::string& k = keys()[i];
            ok &= vesk_map_remove(doc, root, k.data(), k.size()) == VESK_OK;
        }
        freeUntimed(state, doc);
    }
    check(state, ok);
}

void BM_EditKeyedRowRemoveFront(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        vesk_doc* doc = vesk_doc_new();
        const vesk_node table = keyedTable(doc, size(state), ok);
        state.ResumeTiming();
        // Rows leave in the order they were added, as in the block benchmark, here through the
        // keyed table's own lookup and removal.
        for (std::size_t i = 0; i < size(state); ++i) {
            const std::string& k = keys()[i];
            ok &= vesk_keyed_table_row_remove(doc, table, k.data(), k.size()) == VESK_OK;
        }
        freeUntimed(state, doc);
    }
    check(state, ok);
}

// Builds a chain N blocks deep from the top down: each new block gets one
// string entry, then is attached under the block made before it.
void BM_EditChainTopDown(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) {
        vesk_doc* doc = vesk_doc_new();
        vesk_node parent = vesk_doc_root(doc);
        for (std::size_t i = 0; i < size(state); ++i) {
            const vesk_node block = vesk_new_block(doc);
            ok &= vesk_map_set(doc, block, "v", 1, vesk_new_string(doc, "value", 5)) == VESK_OK;
            // The parent is already i blocks below the root. If attaching cost time in proportion
            // to that depth, the total would grow with the square of N.
            ok &= vesk_map_set(doc, parent, "child", 5, block) == VESK_OK;
            parent = block;
        }
        freeUntimed(state, doc);
    }
    check(state, ok);
}

}  // namespace

// Has to run before the benchmarks are started, since it registers them at run time. Nine
// benchmarks at three sizes and three repetitions give 81 measured runs.
void registerEditScaleBenchmarks() {
    const auto withSizes = [](benchmark::internal::Benchmark* b, const auto& sizes) {
        for (int64_t n : sizes) b->Arg(n);
        // Each repetition runs for at least 0.05 seconds. The time shown is for a whole iteration:
        // 1,000 microseconds at N = 10,000 means 0.1 per operation.
        b->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.05);
    };
    withSizes(benchmark::RegisterBenchmark("BM_EditMapSet", BM_EditMapSet), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditArrayPush", BM_EditArrayPush), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditTableRowAppend", BM_EditTableRowAppend), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditKeyedRowSet", BM_EditKeyedRowSet), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditMapGet", BM_EditMapGet), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditKeyedRowGet", BM_EditKeyedRowGet), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditMapRemoveFront", BM_EditMapRemoveFront), kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditKeyedRowRemoveFront", BM_EditKeyedRowRemoveFront),
              kLinearSizes);
    withSizes(benchmark::RegisterBenchmark("BM_EditChainTopDown", BM_EditChainTopDown), kLinearSizes);
}

}  // namespace vesk_bench
