// Parsing, writing and ordering a realistic document with each of their
// allocations failing in turn: no exception leaves the library, every call
// either succeeds in full or gives its documented failure result, and the
// document it was given stays valid, usable, and either as it was or fully
// done.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>

#include "support/read_file.h"
#include "ffi/document.h"
#include "support/failing_allocator.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

using vesk::test::readFile;

const std::string& realisticText() {
    static const std::string text = readFile(VESK_TEST_DATA "/realistic.vesk");
    return text;
}

// The realistic document and a block of 3000 commented entries, some
// quoted with escapes: enough to outgrow the room a parsed document starts
// in, the reader's scratch buffer and the first chunks of its arenas, and
// for the list of comments to become the comment table, so that their
// every growth fails in turn too.
const std::string& largeText() {
    static const std::string text = [] {
        std::string t = realisticText() + "\nmany_entries {\n";
        for (int i = 0; i < 3000; ++i) {
            t += "  # entry " + std::to_string(i) + "\n";
            t += "  key" + std::to_string(i) + " \"a longer value, \\\"quoted\\\" " + std::to_string(i) + "\"\n";
        }
        return t + "}\n";
    }();
    return text;
}

// The message of a call that ran out of memory.
std::string outOfMemoryMessage() { return std::string("exception: ") + std::bad_alloc().what(); }

std::string messageOf(const vesk_error& e) { return e.message ? std::string(e.message, e.message_len) : "<none>"; }

std::string take(vesk_owned_str s) {
    std::string out = s.ptr ? std::string(s.ptr, s.len) : std::string("<failed>");
    vesk_owned_str_free(&s);
    return out;
}

vesk_doc* parseRealistic() {
    vesk_doc* doc = vesk_doc_parse(realisticText().data(), realisticText().size(), nullptr, nullptr);
    EXPECT_NE(doc, nullptr);
    return doc;
}

std::string written(const vesk_doc* doc) { return take(vesk_doc_serialize(doc, "  ", 2, nullptr)); }

// Runs `attempt` with the n-th allocation failing for n = 1, 2, ... until it
// runs without reaching that allocation (`attempt` returns whether it was
// reached). Returns how many failures were injected. A call may survive a
// failed allocation: freeing the core copies made along the way falls back
// to a slower walk that needs no memory.
std::size_t failEachAllocation(const std::function<bool(std::size_t n)>& attempt) {
    std::size_t n = 1;
    for (;; ++n) {
        if (!attempt(n)) break;
        if (n > 100000) {
            ADD_FAILURE() << "no end to the allocations";
            break;
        }
    }
    return n - 1;
}

// Calls `call` with allocation n armed; true when that allocation failed.
// Everything else runs uncounted.
template <class F>
bool armed(std::size_t n, F&& call) {
    bool escaped = false;
    failNthAllocation(n);
    try {
        call();
    } catch (...) {
        escaped = true;
    }
    const bool failed = disarmAllocationFailure();
    EXPECT_FALSE(escaped) << "exception escaped with allocation " << n << " failing";
    return failed;
}

}  // namespace

TEST(AllocationFailure, ParseFromMemory) {
    for (const std::string* text : {&realisticText(), &largeText()}) {
        const std::string expected = [&] {
            vesk_doc* doc = vesk_doc_parse(text->data(), text->size(), nullptr, nullptr);
            EXPECT_NE(doc, nullptr);
            std::string written_ = written(doc);
            vesk_doc_free(doc);
            return written_;
        }();
        const std::size_t injected = failEachAllocation([&](std::size_t n) {
            vesk_doc* doc = nullptr;
            vesk_error err{};
            const bool failed = armed(n, [&] { doc = vesk_doc_parse(text->data(), text->size(), "name", &err); });
            if (doc) {
                EXPECT_EQ(written(doc), expected) << n;
            } else {
                EXPECT_TRUE(failed) << messageOf(err);
                EXPECT_EQ(messageOf(err), outOfMemoryMessage()) << n;
                EXPECT_EQ(err.line, 0u) << n;
            }
            vesk_error_clear(&err);
            vesk_doc_free(doc);
            return failed;
        });
        // A small document is one block with its room, and its comments;
        // the large one outgrows the room and the scratch buffer.
        EXPECT_GT(injected, text == &realisticText() ? 1u : 10u) << text->size();
    }
}

TEST(AllocationFailure, ParseFromStream) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(largeText().data(), 1, largeText().size(), file), largeText().size());
    const std::size_t injected = failEachAllocation([&](std::size_t n) {
        std::rewind(file);
        vesk_doc* doc = nullptr;
        vesk_error err{};
        const bool failed = armed(n, [&] { doc = vesk_doc_parse_fp(file, nullptr, &err); });
        if (!doc) {
            EXPECT_TRUE(failed) << messageOf(err);
            EXPECT_EQ(messageOf(err), outOfMemoryMessage()) << n;
        }
        vesk_error_clear(&err);
        vesk_doc_free(doc);
        return failed;
    });
    std::fclose(file);
    EXPECT_GT(injected, 20u);  // the text read, then the parse
}

TEST(AllocationFailure, ParseFromFile) {
    const std::string path = ::testing::TempDir() + "vesk_alloc_parse_file.vesk";
    std::ofstream(path, std::ios::binary) << largeText();
    const std::size_t injected = failEachAllocation([&](std::size_t n) {
        vesk_doc* doc = nullptr;
        vesk_error err{};
        const bool failed = armed(n, [&] { doc = vesk_doc_parse_file(path.c_str(), &err); });
        if (!doc) {
            EXPECT_TRUE(failed) << messageOf(err);
            EXPECT_EQ(messageOf(err), outOfMemoryMessage()) << n;
        }
        vesk_error_clear(&err);
        vesk_doc_free(doc);
        return failed;
    });
    std::remove(path.c_str());
    EXPECT_GT(injected, 10u);
}

TEST(AllocationFailure, SerializeDocumentAndNode) {
    // The realistic document, and one nested 60 levels deep, whose writing
    // outgrows the stack buffer of the writer's work stack and the short
    // string of its indentation.
    std::string deep;
    for (int i = 0; i < 60; ++i) deep += "level {\n";
    deep += "k v\n";
    for (int i = 0; i < 60; ++i) deep += "}\n";
    vesk_doc* deepDoc = vesk_doc_parse(deep.data(), deep.size(), nullptr, nullptr);
    ASSERT_NE(deepDoc, nullptr);
    vesk_doc* doc = parseRealistic();
    ASSERT_NE(doc, nullptr);
    const vesk_node nested = vesk_map_get(doc, vesk_doc_root(doc), "nested", 6);
    for (const auto& [d, node] : {std::pair{doc, vesk_node(0)}, std::pair{doc, nested}, std::pair{deepDoc, vesk_node(0)}}) {
        const std::string before = describeStore(d->store);
        const std::string expected = take(vesk_node_serialize(d, node, "  ", 2, nullptr));
        const std::size_t injected = failEachAllocation([&](std::size_t n) {
            vesk_owned_str out{};
            vesk_error err{};
            const bool failed = armed(n, [&] { out = vesk_node_serialize(d, node, "  ", 2, &err); });
            if (out.ptr) {
                EXPECT_EQ(messageOf(err), "<none>") << n;
                EXPECT_EQ(take(out), expected) << n;
            } else {
                EXPECT_TRUE(failed) << messageOf(err);
                EXPECT_EQ(out.len, 0u) << n;
                EXPECT_EQ(messageOf(err), outOfMemoryMessage()) << n;
            }
            EXPECT_EQ(describeStore(d->store), before) << n;
            vesk_error_clear(&err);
            return failed;
        });
        // Writing from the store allocates little beyond its text, which is
        // on the C heap: for the deep document, the work stack and the
        // indentation, each failed in turn.
        if (d == deepDoc) {
            EXPECT_GE(injected, 2u);
        }
    }
    vesk_doc_free(doc);
    vesk_doc_free(deepDoc);
}

TEST(AllocationFailure, EachOrdering) {
    const char* keys[] = {"users", "name", "hosts", "a"};
    const float weights[] = {2.0f, 1.0f, -1.0f, 3.0f};
    struct Case {
        const char* name;
        std::function<void(vesk_doc*)> order;
    };
    const Case cases[] = {
        {"vesk_doc_order", [](vesk_doc* d) { vesk_doc_order(d); }},
        {"vesk_doc_order_weighted", [&](vesk_doc* d) { vesk_doc_order_weighted(d, keys, weights, 4); }},
        {"vesk_node_order", [](vesk_doc* d) { vesk_node_order(d, vesk_doc_root(d)); }},
        {"vesk_node_order_weighted",
         [&](vesk_doc* d) { vesk_node_order_weighted(d, vesk_doc_root(d), keys, weights, 4); }},
    };
    for (const Case& c : cases) {
        const std::string ordered = [&] {
            vesk_doc* doc = parseRealistic();
            c.order(doc);
            std::string text = written(doc);
            vesk_doc_free(doc);
            return text;
        }();
        const std::size_t injected = failEachAllocation([&](std::size_t n) {
            vesk_doc* doc = parseRealistic();
            const std::string before = describeStore(doc->store);
            const bool failed = armed(n, [&] { c.order(doc); });
            EXPECT_EQ(storeProblems(doc->store), "") << c.name << " " << n;
            if (failed) {
                // All or nothing: sorting itself needs no memory, or makes
                // do without, once every block is collected.
                const bool unchanged = describeStore(doc->store) == before;
                EXPECT_TRUE(unchanged || written(doc) == ordered)
                    << c.name << " left a partial order, allocation " << n;
                // Still usable: the ordering can be done now.
                c.order(doc);
            }
            EXPECT_EQ(written(doc), ordered) << c.name << " " << n;
            vesk_doc_free(doc);
            return failed;
        });
        EXPECT_GT(injected, 0u) << c.name;
    }
}

// Parsed rows share their names: the first edit of one row's names copies
// them, and a failure there leaves the row and its table as they were.
TEST(AllocationFailure, EditsOfRowsThatShareTheirNames) {
    struct Case {
        const char* name;
        const char* table;
        std::function<vesk_status(vesk_doc*, vesk_node)> edit;
    };
    const Case cases[] = {
        {"vesk_row_set new column", "limits",
         [](vesk_doc* d, vesk_node r) { return vesk_row_set(d, r, "height", 6, "180", 3); }},
        {"vesk_row_set existing column", "limits",
         [](vesk_doc* d, vesk_node r) { return vesk_row_set(d, r, "age", 3, "a text too long to be held inline", 33); }},
        {"vesk_row_remove", "users", [](vesk_doc* d, vesk_node r) { return vesk_row_remove(d, r, "name", 4); }},
    };
    for (const Case& c : cases) {
        const auto rowOf = [&](vesk_doc* doc) {
            const vesk_node t = vesk_map_get(doc, vesk_doc_root(doc), c.table, std::strlen(c.table));
            return vesk_table_row_at(doc, t, 1) ? vesk_table_row_at(doc, t, 1) : vesk_keyed_table_row_at(doc, t, 1);
        };
        const std::string edited = [&] {
            vesk_doc* doc = parseRealistic();
            EXPECT_EQ(c.edit(doc, rowOf(doc)), VESK_OK) << c.name;
            std::string text = describeStore(doc->store);
            vesk_doc_free(doc);
            return text;
        }();
        vesk_doc* doc = nullptr;
        std::string before;
        const std::size_t injected = failEachAllocation([&](std::size_t n) {
            if (!doc) {
                doc = parseRealistic();
                before = describeStore(doc->store);
            }
            vesk_status status = VESK_OK;
            const bool failed = armed(n, [&] { status = c.edit(doc, rowOf(doc)); });
            EXPECT_EQ(storeProblems(doc->store), "") << c.name << " " << n;
            if (status == VESK_OK) {
                EXPECT_EQ(describeStore(doc->store), edited) << c.name << " " << n;
                vesk_doc_free(doc);
                doc = nullptr;
            } else {
                EXPECT_TRUE(failed) << c.name << " " << n;
                EXPECT_EQ(status, VESK_INVALID) << c.name << " " << n;
                EXPECT_EQ(describeStore(doc->store), before) << c.name << " left a change, allocation " << n;
            }
            return failed;
        });
        vesk_doc_free(doc);
        EXPECT_GT(injected, 0u) << c.name;
    }
}
