// The node store: documents, handles, slot allocation and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ffi/document.h"
#include "support/small_stack.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk;

namespace {

// Attaches `child` under `key` of block `parent`, as the editing functions do.
void attach(NodeStore& store, vesk_node parent, const std::string& key, vesk_node child) {
    // Both halves are needed: the map entry leads from parent to child, the link from child to
    // parent. The parent must be a block or keyed table, since entriesOf gives null for other
    // kinds. canAttach is not asked, so the child must have no parent yet.
    entriesOf(*store.slotAt(parent))->insertNew(Text::copy(key), child);
    store.link(parent, child);
}

}  // namespace

TEST(Document, NewDocumentHasRootBlock) {
    vesk_doc* doc = vesk_doc_new();
    ASSERT_NE(doc, nullptr);
    // Slot 0 is counted but is never a node, so handle 0 can stand for "none"; the root takes slot
    // 1.
    EXPECT_EQ(doc->store.slotCount(), 2u);
    EXPECT_EQ(vesk_doc_root(doc), 1u);
    EXPECT_EQ(vesk_node_kind(doc, 1), VESK_KIND_BLOCK);
    EXPECT_EQ(vesk_node_is_container(doc, 1), 1);
    // The three bad handles are the reserved 0, the first one past the store (2, equal to the slot
    // count) and the largest possible value.
    for (vesk_node bad : {0u, 2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(vesk_node_kind(doc, bad), 0u) << bad;
        EXPECT_EQ(vesk_node_is_container(doc, bad), 0) << bad;
    }
    EXPECT_EQ(vesk_node_kind(nullptr, 1), 0u);
    EXPECT_EQ(vesk_node_is_container(nullptr, 1), 0);
    EXPECT_EQ(vesk_doc_root(nullptr), 0u);
    vesk_doc_free(doc);
    vesk_doc_free(nullptr);
}

TEST(NodeStore, KindsAndContainers) {
    NodeStore store;
    const std::uint8_t kinds[] = {VESK_KIND_STRING, VESK_KIND_BLOCK, VESK_KIND_ARRAY,
                                  VESK_KIND_TABLE,  VESK_KIND_KEYED_TABLE, VESK_KIND_ROW};
    for (std::uint8_t k : kinds) {
        const vesk_node h = store.allocNode(k);
        const NodeSlot& s = *store.slotAt(h);
        EXPECT_EQ(s.kind, k);
        // Each accessor gives null for a kind without that part, which lets callers branch on the
        // pointer instead of the kind. A table has items and columns, a keyed table entries and
        // columns.
        EXPECT_EQ(entriesOf(s) != nullptr, k == VESK_KIND_BLOCK || k == VESK_KIND_KEYED_TABLE);
        EXPECT_EQ(itemsOf(s) != nullptr, k == VESK_KIND_ARRAY || k == VESK_KIND_TABLE);
        // The range test relies on the numeric order of the kinds: the table's value must lie
        // between those of the array and the keyed table.
        EXPECT_EQ(headerCommentOf(s) != nullptr, k >= VESK_KIND_ARRAY && k <= VESK_KIND_KEYED_TABLE);
        EXPECT_EQ(columnsOf(s) != nullptr, k == VESK_KIND_TABLE || k == VESK_KIND_KEYED_TABLE);
        EXPECT_EQ(cellsOf(s) != nullptr, k == VESK_KIND_ROW);
    }
}

TEST(NodeStore, ReleaseReusesSubtreeRootFirst) {
    NodeStore store;
    const vesk_node block = store.allocNode(VESK_KIND_BLOCK);
    const vesk_node first = store.allocNode(VESK_KIND_STRING);
    const vesk_node second = store.allocNode(VESK_KIND_STRING);
    attach(store, store.root(), "b", block);
    attach(store, block, "x", first);
    attach(store, block, "y", second);
    // "b" is the root's only entry, hence position 0. It goes before the release so that the root
    // keeps no handle to a slot about to be reused.
    entriesOf(*store.slotAt(store.root()))->erase(0);
    store.releaseNode(block);
    EXPECT_EQ(store.slotAt(block)->kind, VESK_KIND_NONE);
    // Children are freed before their parent, giving the free list first, second, block.
    // Allocation takes from its end, so the block's slot comes back first and the first child's
    // last.
    EXPECT_EQ(store.allocNode(VESK_KIND_STRING), block);
    EXPECT_EQ(store.allocNode(VESK_KIND_STRING), second);
    EXPECT_EQ(store.allocNode(VESK_KIND_STRING), first);
    const vesk_node grown = store.allocNode(VESK_KIND_STRING);
    EXPECT_EQ(grown, store.slotCount() - 1);  // the free list is empty again
}

// Slots sit in pages: a store grown over several pages, with and without
// room reserved first, keeps every slot's content where its handle finds it,
// and reuses freed slots across pages last in, first out.
TEST(NodeStore, SlotsKeepTheirContentAcrossPages) {
    // The three sizes cover no reservation, one that runs out while the store grows, and one
    // larger than the 4000 nodes need.
    for (std::size_t reserved : {std::size_t(0), std::size_t(3000), std::size_t(5000)}) {
        NodeStore store;
        store.reserve(reserved);
        std::vector<vesk_node> made;
        for (int i = 0; i < 4000; ++i) {
            made.push_back(store.allocNode(VESK_KIND_STRING));
            store.slotAt(made.back())->text() = Text::copy(std::to_string(i));
        }
        // 4000 strings plus the reserved slot 0 and the root make 4002; reserved room does not
        // count as slots.
        ASSERT_EQ(store.slotCount(), 4002u) << reserved;
        for (int i = 0; i < 4000; ++i) ASSERT_EQ(store.slotAt(made[i])->text(), std::to_string(i)) << reserved;
        for (int i : {5, 1500, 3999}) store.releaseNode(made[i]);
        EXPECT_EQ(store.freeSlots(), (std::vector<vesk_node>{made[5], made[1500], made[3999]}));
        // The slots held strings and come back as blocks, in the reverse of the order they were
        // released.
        for (int i : {3999, 1500, 5}) EXPECT_EQ(store.allocNode(VESK_KIND_BLOCK), made[i]) << reserved;
        EXPECT_EQ(store.freeCount(), 0u);
        // Reuse added no slots, so 4002 is still the first handle past the end, even where room
        // for 5000 was reserved.
        EXPECT_EQ(store.slotAt(4002), nullptr);
    }
}

// The free list runs through the free slots' parent links: whatever mix of
// subtrees and single nodes is released, with allocations between, slots
// come back last released first, each as a node with no links, in a store
// whose invariants hold; with bodies on the heap and in the arena alike.
TEST(NodeStore, FreeSlotsReuseLastReleasedFirstAfterMixedReleases) {
    // root { a { x, l [ y, t [ r1, r2 ] ], z }, b }, and m { n } unattached.
    struct Step {
        const char* release;               // a node to detach and release, or null
        std::vector<std::string> freed;    // what it frees, in order
        std::uint8_t kind;                 // else: the kind to allocate...
        const char* reused;                // ...which takes this slot, or null for a new one
    };
    // In the second case the list is y, n, r1 when "a" is released, because m, b, t and r2 were
    // taken again. That adds x, l, z, a; y and t had already left l. Seven allocations then empty
    // the list from a back to y, and the eighth must grow the store.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"a subtree, then reused",
         {{"a", {"x", "y", "r1", "r2", "t", "l", "z", "a"}, 0, nullptr},
          {nullptr, {}, VESK_KIND_STRING, "a"},
          {nullptr, {}, VESK_KIND_ROW, "z"},
          {nullptr, {}, VESK_KIND_BLOCK, "l"}}},
        {"leaves and subtrees mixed with allocations",
         {{"y", {"y"}, 0, nullptr},
          {"m", {"n", "m"}, 0, nullptr},
          {nullptr, {}, VESK_KIND_ARRAY, "m"},
          {"t", {"r1", "r2", "t"}, 0, nullptr},
          {"b", {"b"}, 0, nullptr},
          {nullptr, {}, VESK_KIND_TABLE, "b"},
          {nullptr, {}, VESK_KIND_KEYED_TABLE, "t"},
          {nullptr, {}, VESK_KIND_STRING, "r2"},
          {"a", {"x", "l", "z", "a"}, 0, nullptr},
          {nullptr, {}, VESK_KIND_BLOCK, "a"},
          {nullptr, {}, VESK_KIND_BLOCK, "z"},
          {nullptr, {}, VESK_KIND_BLOCK, "l"},
          {nullptr, {}, VESK_KIND_BLOCK, "x"},
          {nullptr, {}, VESK_KIND_BLOCK, "r1"},
          {nullptr, {}, VESK_KIND_BLOCK, "n"},
          {nullptr, {}, VESK_KIND_BLOCK, "y"},
          {nullptr, {}, VESK_KIND_BLOCK, nullptr}}},
        {"rows one by one, then their table",
         {{"r2", {"r2"}, 0, nullptr},
          {"r1", {"r1"}, 0, nullptr},
          {"l", {"y", "t", "l"}, 0, nullptr},
          {nullptr, {}, VESK_KIND_ROW, "l"},
          {nullptr, {}, VESK_KIND_ROW, "t"},
          {nullptr, {}, VESK_KIND_ROW, "y"},
          {nullptr, {}, VESK_KIND_ROW, "r1"},
          {nullptr, {}, VESK_KIND_ROW, "r2"}}},
    };
    // Only the building of the tree differs between the rounds. The steps allocate with allocNode
    // in both, so in the kept round slots that held kept nodes are reused by ordinary ones.
    for (bool kept : {false, true}) {
        for (const auto& [name, steps] : cases) {
            SCOPED_TRACE(std::string(name) + (kept ? " (kept)" : " (heap)"));
            NodeStore store;
            std::map<std::string, vesk_node> h;
            const auto make = [&](const char* n, std::uint8_t kind, const char* under) {
                h[n] = kept ? store.allocKeptNode(kind) : store.allocNode(kind);
                if (!under) return;
                const vesk_node parent = h[under];
                // Blocks store the child under its own name, which the release step later uses to
                // find the entry. Arrays and tables store the bare handle.
                if (auto* e = entriesOf(*store.slotAt(parent))) {
                    e->insertNew(Text::copy(n), h[n]);
                } else {
                    itemsOf(*store.slotAt(parent))->push_back(h[n]);
                }
                // This must come before link: once linked, the node has a parent and canAttach
                // would refuse it.
                ASSERT_TRUE(store.canAttach(parent, h[n]));
                store.link(parent, h[n]);
            };
            h["root"] = store.root();
            make("a", VESK_KIND_BLOCK, "root");
            make("x", VESK_KIND_STRING, "a");
            make("l", VESK_KIND_ARRAY, "a");
            make("y", VESK_KIND_STRING, "l");
            make("t", VESK_KIND_TABLE, "l");
            make("r1", VESK_KIND_ROW, "t");
            make("r2", VESK_KIND_ROW, "t");
            make("z", VESK_KIND_STRING, "a");
            make("b", VESK_KIND_STRING, "root");
            make("m", VESK_KIND_BLOCK, nullptr);
            make("n", VESK_KIND_STRING, "m");
            std::vector<vesk_node> freeList;  // the expected free list, next reused last
            for (const Step& step : steps) {
                if (step.release) {
                    // Detached first, as the editing functions do.
                    const vesk_node node = h.at(step.release);
                    // The unattached m has parent 0, for which slotAt must give null, so it skips
                    // detaching and goes straight to the release.
                    if (NodeSlot* parent = store.slotAt(store.slotAt(node)->parent)) {
                        if (auto* e = entriesOf(*parent)) {
                            e->erase(e->find(step.release));
                        } else {
                            auto* items = itemsOf(*parent);
                            items->erase(std::find(items->begin(), items->end(), node));
                        }
                    }
                    store.releaseNode(node);
                    for (const std::string& n : step.freed) freeList.push_back(h.at(n));
                } else {
                    const vesk_node made = store.allocNode(step.kind);
                    // The slot count is read after the allocation, so a newly added slot is the
                    // last one, count - 1.
                    const vesk_node want = step.reused ? h.at(step.reused) : vesk_node(store.slotCount() - 1);
                    EXPECT_EQ(made, want) << (step.reused ? step.reused : "new");
                    if (step.reused) freeList.pop_back();
                    const NodeSlot& s = *store.slotAt(made);
                    EXPECT_EQ(s.kind, step.kind);
                    // While a slot is free its parent field holds the link to another free slot.
                    // Allocation must clear it, or the new node would seem to have a parent.
                    EXPECT_EQ(s.parent, 0u);
                    // Only some kinds have this second link, hence the null check; where it exists
                    // it must be cleared as well.
                    if (const vesk_node* up = ancestorOf(s)) {
                        EXPECT_EQ(*up, 0u);
                    }
                }
                // Comparing after each step, not just at the end, ties a broken list to the step
                // that broke it.
                EXPECT_EQ(store.freeSlots(), freeList);
                EXPECT_EQ(store.freeCount(), freeList.size());
                EXPECT_EQ(test::storeProblems(store), "");
            }
        }
    }
}

TEST(NodeStore, ReleaseIgnoresBadAndFreeSlotsAndForeignChildren) {
    NodeStore store;
    const vesk_node a = store.allocNode(VESK_KIND_ARRAY);
    const vesk_node mine = store.allocNode(VESK_KIND_STRING);
    const vesk_node other = store.allocNode(VESK_KIND_STRING);
    // Only this child is both listed and linked, so only it counts as belonging to a.
    itemsOf(*store.slotAt(a))->push_back(mine);
    store.link(a, mine);
    // Stored unchecked: 0, beyond the store, and a node that is not a's.
    for (vesk_node h : {0u, 999u, other}) itemsOf(*store.slotAt(a))->push_back(h);
    // Release follows a listed handle only if that node's parent is a. So mine is freed, then a,
    // while other, whose parent is 0, stays alive.
    store.releaseNode(a);
    EXPECT_EQ(store.slotAt(other)->kind, VESK_KIND_STRING);
    EXPECT_EQ(store.freeSlots(), (std::vector<vesk_node>{mine, a}));
    // Freeing a slot twice would put it on the list twice and later give one slot to two nodes.
    store.releaseNode(a);  // already free
    store.releaseNode(0);
    store.releaseNode(12345);
    EXPECT_EQ(store.freeSlots().size(), 2u);
}

TEST(NodeStore, AttachRefusesSecondParentRootAndCycles) {
    NodeStore store;
    const vesk_node outer = store.allocNode(VESK_KIND_BLOCK);
    const vesk_node inner = store.allocNode(VESK_KIND_BLOCK);
    const vesk_node loose = store.allocNode(VESK_KIND_STRING);
    attach(store, outer, "in", inner);
    // outer has no parent itself, so the refusal can come only from finding outer above inner, not
    // from the second-parent rule.
    EXPECT_FALSE(store.canAttach(inner, outer));       // into its own descendant
    EXPECT_FALSE(store.canAttach(outer, outer));       // into itself
    EXPECT_FALSE(store.canAttach(store.root(), inner));  // already has a parent
    // outer is not below the root, so no cycle would arise; the root is refused for being the
    // root.
    EXPECT_FALSE(store.canAttach(outer, store.root()));
    EXPECT_TRUE(store.canAttach(inner, loose));
    // Handles that name no node are accepted, so code that walks children must cope with them, as
    // the release test above checks.
    EXPECT_TRUE(store.canAttach(inner, 0));     // stored unchecked
    EXPECT_TRUE(store.canAttach(inner, 4242));  // stored unchecked
}

TEST(NodeStore, MillionDeepSubtreeReleasesOnSmallStack) {
    // A release that recursed once per level would need stack in proportion to the depth; the
    // small stack makes such a change fail here.
    test::runOnStack(test::kWindowsStack, [] {
        NodeStore store;
        const std::size_t depth = test::kDeepLevels;
        vesk_node top = store.allocNode(VESK_KIND_BLOCK);
        vesk_node cur = top;
        for (std::size_t i = 0; i < depth; ++i) {
            // Kinds alternate below the top block: array at i = 0, block at i = 1, and so on. The
            // release thus has to descend through both map entries and item lists.
            const vesk_node next = store.allocNode(i % 2 ? VESK_KIND_BLOCK : VESK_KIND_ARRAY);
            if (store.slotAt(cur)->kind == VESK_KIND_BLOCK) {
                attach(store, cur, "k", next);
            } else {
                itemsOf(*store.slotAt(cur))->push_back(next);
                store.link(cur, next);
            }
            cur = next;
        }
        store.releaseNode(top);
        // The extra one is top, which was allocated before the loop.
        ASSERT_EQ(store.freeSlots().size(), depth + 1);
        // Children first: the deepest node went first, the top last.
        EXPECT_EQ(store.freeSlots().front(), cur);
        EXPECT_EQ(store.freeSlots().back(), top);
    });
}
