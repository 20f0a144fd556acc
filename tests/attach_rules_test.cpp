// Every node has at most one parent and none is its own ancestor: the
// attaching functions refuse a node that is already attached, the root, and
// the container itself or one of its ancestors, and change nothing then.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/accessor_cases.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// One way of attaching: `put` stores a child in a container of kind `kind`
// that `seed` has given one child, either at that child's place or at a new
// one.
struct Attacher {
    const char* name;
    unsigned kind;
    bool rows;       // attaches rows only
    bool samePlace;  // `put` targets the seeded child's place
    std::function<vesk_status(vesk_doc*, vesk_node container, vesk_node child)> put;
};

vesk_status seed(vesk_doc* d, unsigned kind, vesk_node c, vesk_node child) {
    switch (kind) {
        case VESK_KIND_BLOCK: return vesk_map_set(d, c, "y", 1, child);
        case VESK_KIND_ARRAY: return vesk_array_push(d, c, child);
        case VESK_KIND_TABLE: return vesk_table_row_append(d, c, child);
        default: return vesk_keyed_table_row_set(d, c, "y", 1, child);
    }
}

vesk_node make(vesk_doc* d, unsigned kind) {
    switch (kind) {
        case VESK_KIND_BLOCK: return vesk_new_block(d);
        case VESK_KIND_ARRAY: return vesk_new_array(d);
        case VESK_KIND_TABLE: return vesk_new_table(d);
        default: return vesk_new_keyed_table(d);
    }
}

const Attacher kAttachers[] = {
    {"vesk_map_set new key", VESK_KIND_BLOCK, false, false,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_map_set(d, c, "new", 3, x); }},
    {"vesk_map_set same key", VESK_KIND_BLOCK, false, true,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_map_set(d, c, "y", 1, x); }},
    {"vesk_array_push", VESK_KIND_ARRAY, false, false,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_array_push(d, c, x); }},
    {"vesk_array_set", VESK_KIND_ARRAY, false, true,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_array_set(d, c, 0, x); }},
    {"vesk_table_row_append", VESK_KIND_TABLE, true, false,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_table_row_append(d, c, x); }},
    {"vesk_table_row_set", VESK_KIND_TABLE, true, true,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_table_row_set(d, c, 0, x); }},
    {"vesk_keyed_table_row_set new key", VESK_KIND_KEYED_TABLE, true, false,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_keyed_table_row_set(d, c, "new", 3, x); }},
    {"vesk_keyed_table_row_set same key", VESK_KIND_KEYED_TABLE, true, true,
     [](vesk_doc* d, vesk_node c, vesk_node x) { return vesk_keyed_table_row_set(d, c, "y", 1, x); }},
};

// root { elsewhere: <attached> } and, free-standing so that only the walk up
// from the container finds it, outer { c: <container> { y: seeded } }.
struct Scene {
    explicit Scene(const Attacher& a) : doc(vesk_doc_new()), root(vesk_doc_root(doc)) {
        outer = vesk_new_block(doc);
        container = make(doc, a.kind);
        vesk_map_set(doc, outer, "c", 1, container);
        seeded = a.rows ? vesk_new_row(doc) : vesk_new_string(doc, "y", 1);
        EXPECT_EQ(seed(doc, a.kind, container, seeded), VESK_OK);
        if (a.rows) {
            const vesk_node other = make(doc, a.kind);
            vesk_map_set(doc, root, "other", 5, other);
            elsewhere = vesk_new_row(doc);
            EXPECT_EQ(seed(doc, a.kind, other, elsewhere), VESK_OK);
        } else {
            elsewhere = vesk_new_string(doc, "e", 1);
            vesk_map_set(doc, root, "elsewhere", 9, elsewhere);
        }
        fresh = a.rows ? vesk_new_row(doc) : vesk_new_block(doc);
        released = vesk_new_string(doc, "r", 1);
        vesk_map_set(doc, root, "r", 1, released);
        vesk_map_remove(doc, root, "r", 1);
    }
    ~Scene() { vesk_doc_free(doc); }
    vesk_doc* doc;
    vesk_node root, outer, container, seeded, elsewhere, fresh, released;
};

}  // namespace

TEST(AttachRules, RefusalsChangeNothing) {
    for (const Attacher& a : kAttachers) {
        Scene s(a);
        // Rows must be rows before anything else is looked at.
        const vesk_status notARow = a.rows ? VESK_WRONG_KIND : VESK_INVALID;
        const struct {
            const char* what;
            vesk_node child;
            vesk_status want;
        } cases[] = {
            {"a node attached elsewhere", s.elsewhere, VESK_INVALID},
            {"the root", s.root, notARow},
            {"the container itself", s.container, notARow},
            {"an ancestor of the container", s.outer, notARow},
            {"its own child", s.seeded, a.samePlace ? VESK_OK : VESK_INVALID},
        };
        for (const auto& c : cases) {
            const std::string before = describeStore(s.doc->store);
            EXPECT_EQ(a.put(s.doc, s.container, c.child), c.want) << a.name << " of " << c.what;
            EXPECT_EQ(describeStore(s.doc->store), before) << a.name << " of " << c.what;
        }
        EXPECT_EQ(storeProblems(s.doc->store), "") << a.name;
    }
}

TEST(AttachRules, FreeNodesAndUncheckedHandlesAttach) {
    for (const Attacher& a : kAttachers) {
        {
            Scene s(a);
            ASSERT_EQ(a.put(s.doc, s.container, s.fresh), VESK_OK) << a.name;
            EXPECT_EQ(s.doc->store.slotAt(s.fresh)->parent, s.container) << a.name;
            EXPECT_EQ(storeProblems(s.doc->store), "") << a.name;
            // The attached node goes with its container.
            vesk_map_remove(s.doc, s.outer, "c", 1);
            EXPECT_EQ(vesk_node_kind(s.doc, s.fresh), VESK_KIND_NONE) << a.name;
        }
        for (vesk_node unchecked : {0u, 999u, 1000000u}) {
            Scene s(a);
            const vesk_node h = unchecked == 1000000u ? s.released : unchecked;
            EXPECT_EQ(a.put(s.doc, s.container, h), a.rows ? VESK_WRONG_KIND : VESK_OK) << a.name << ' ' << h;
            EXPECT_EQ(storeProblems(s.doc->store), "") << a.name << ' ' << h;
        }
    }
}

TEST(AttachRules, MovingANodeTakesRemoveThenAttach) {
    vesk_doc* doc = vesk_doc_new();
    const vesk_node root = vesk_doc_root(doc);
    const vesk_node a = vesk_new_array(doc), b = vesk_new_array(doc);
    vesk_map_set(doc, root, "a", 1, a);
    EXPECT_EQ(vesk_map_set(doc, root, "b", 1, a), VESK_INVALID);  // listed once only
    vesk_map_set(doc, root, "b", 1, b);
    // Replacing a node by its own descendant is refused too: the descendant
    // has a parent.
    const vesk_node inner = vesk_new_block(doc);
    vesk_array_push(doc, a, inner);
    EXPECT_EQ(vesk_map_set(doc, root, "a", 1, inner), VESK_INVALID);
    EXPECT_EQ(vesk_map_get(doc, root, "a", 1), a);
    EXPECT_EQ(storeProblems(doc->store), "");
    vesk_doc_free(doc);
}

// Chains built top down, each level filled before it is attached: the top of
// a free-standing chain may not go below any of its levels, also once part of
// the chain was released, its slots reused and new levels attached.
TEST(AttachRules, DeepChainsRefuseTheirTopAtAnyDepth) {
    const struct {
        std::size_t depth;
        bool checkStore;  // the full store check walks every chain: small depths only
    } cases[] = {{40, true}, {1500, true}, {100000, false}};
    for (const auto& c : cases) {
        const std::size_t depth = c.depth;
        vesk_doc* doc = vesk_doc_new();
        // Blocks and arrays alternate; each level holds a string.
        const auto filledLevel = [&](std::size_t i) {
            const vesk_node level = i % 2 ? vesk_new_array(doc) : vesk_new_block(doc);
            const vesk_node s = vesk_new_string(doc, "s", 1);
            EXPECT_EQ(i % 2 ? vesk_array_push(doc, level, s) : vesk_map_set(doc, level, "s", 1, s), VESK_OK);
            return level;
        };
        const auto attach = [&](vesk_node container, vesk_node child) {
            return vesk_node_kind(doc, container) == VESK_KIND_ARRAY ? vesk_array_push(doc, container, child)
                                                                     : vesk_map_set(doc, container, "next", 4, child);
        };
        // A free-standing chain: its top, then `levels` filled levels below it.
        const auto chain = [&](std::size_t levels) {
            std::vector<vesk_node> out{filledLevel(0)};
            for (std::size_t i = 1; i <= levels; ++i) {
                out.push_back(filledLevel(i));
                EXPECT_EQ(attach(out[i - 1], out[i]), VESK_OK) << depth << " level " << i;
            }
            return out;
        };
        const auto expectRefused = [&](vesk_node container, vesk_node child, const char* what) {
            const std::uint64_t before = vesk_node_kind(doc, container) == VESK_KIND_ARRAY
                                             ? vesk_array_len(doc, container)
                                             : vesk_map_len(doc, container);
            EXPECT_EQ(attach(container, child), VESK_INVALID) << depth << ' ' << what;
            EXPECT_EQ(doc->store.slotAt(child)->parent, 0u) << depth << ' ' << what;
            EXPECT_EQ(vesk_node_kind(doc, container) == VESK_KIND_ARRAY ? vesk_array_len(doc, container)
                                                                       : vesk_map_len(doc, container),
                      before)
                << depth << ' ' << what;
        };

        const std::vector<vesk_node> trunk = chain(depth);
        for (std::size_t up : {std::size_t{1}, std::size_t{2}, std::size_t{3}, depth / 2, depth}) {
            expectRefused(trunk[up], trunk[0], "top below its own level");
        }
        const std::vector<vesk_node> below = chain(depth / 4);
        ASSERT_EQ(attach(trunk[depth], below[0]), VESK_OK) << depth;
        expectRefused(below.back(), trunk[0], "top below an attached chain");

        // Cut the chain in the middle: the lower half and `below` are released.
        const vesk_node cut = trunk[depth / 2];
        ASSERT_EQ(vesk_node_kind(doc, cut) == VESK_KIND_ARRAY ? vesk_array_remove(doc, cut, 1)
                                                               : vesk_map_remove(doc, cut, "next", 4),
                  VESK_OK)
            << depth;
        ASSERT_EQ(vesk_node_kind(doc, trunk[depth]), VESK_KIND_NONE) << depth;

        // The released slots make a new chain, first free-standing, then
        // attached at the cut.
        const std::vector<vesk_node> reused = chain(depth);
        EXPECT_EQ(reused[0], trunk[depth / 2 + 1]) << depth;  // released last, reused first
        for (std::size_t up : {std::size_t{1}, depth / 2, depth}) {
            expectRefused(reused[up], reused[0], "reused top below its own level");
        }
        ASSERT_EQ(attach(cut, reused[0]), VESK_OK) << depth;
        for (std::size_t up : {std::size_t{0}, depth / 2, depth}) {
            expectRefused(reused[up], trunk[0], "top below a reattached level");
        }
        EXPECT_EQ(vesk_map_set(doc, vesk_doc_root(doc), "chain", 5, trunk[0]), VESK_OK) << depth;
        expectRefused(reused[depth], vesk_doc_root(doc), "root below a level");
        if (c.checkStore) {
            EXPECT_EQ(storeProblems(doc->store), "") << depth;
        }
        vesk_doc_free(doc);
    }
}
