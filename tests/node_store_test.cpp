// The node store: documents, handles, slot allocation and release.
#include <gtest/gtest.h>

#include "ffi/document.h"
#include "support/small_stack.h"
#include "vesk.h"

using namespace vesk;

namespace {

// Attaches `child` under `key` of block `parent`, as the editing functions do.
void attach(NodeStore& store, vesk_node parent, const std::string& key, vesk_node child) {
    entriesOf(*store.slotAt(parent))->insertNew(Text::copy(key), child);
    store.link(parent, child);
}

}  // namespace

TEST(Document, NewDocumentHasRootBlock) {
    vesk_doc* doc = vesk_doc_new();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->store.slotCount(), 2u);
    EXPECT_EQ(vesk_doc_root(doc), 1u);
    EXPECT_EQ(vesk_node_kind(doc, 1), VESK_KIND_BLOCK);
    EXPECT_EQ(vesk_node_is_container(doc, 1), 1);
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
        EXPECT_EQ(entriesOf(s) != nullptr, k == VESK_KIND_BLOCK || k == VESK_KIND_KEYED_TABLE);
        EXPECT_EQ(itemsOf(s) != nullptr, k == VESK_KIND_ARRAY || k == VESK_KIND_TABLE);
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
    entriesOf(*store.slotAt(store.root()))->erase(0);
    store.releaseNode(block);
    EXPECT_EQ(store.slotAt(block)->kind, VESK_KIND_NONE);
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
    for (std::size_t reserved : {std::size_t(0), std::size_t(3000), std::size_t(5000)}) {
        NodeStore store;
        store.reserve(reserved);
        std::vector<vesk_node> made;
        for (int i = 0; i < 4000; ++i) {
            made.push_back(store.allocNode(VESK_KIND_STRING));
            store.slotAt(made.back())->text() = Text::copy(std::to_string(i));
        }
        ASSERT_EQ(store.slotCount(), 4002u) << reserved;
        for (int i = 0; i < 4000; ++i) ASSERT_EQ(store.slotAt(made[i])->text(), std::to_string(i)) << reserved;
        for (int i : {5, 1500, 3999}) store.releaseNode(made[i]);
        EXPECT_EQ(store.freeSlots(), (std::vector<vesk_node>{made[5], made[1500], made[3999]}));
        for (int i : {3999, 1500, 5}) EXPECT_EQ(store.allocNode(VESK_KIND_BLOCK), made[i]) << reserved;
        EXPECT_EQ(store.freeCount(), 0u);
        EXPECT_EQ(store.slotAt(4002), nullptr);
    }
}

TEST(NodeStore, ReleaseIgnoresBadAndFreeSlotsAndForeignChildren) {
    NodeStore store;
    const vesk_node a = store.allocNode(VESK_KIND_ARRAY);
    const vesk_node mine = store.allocNode(VESK_KIND_STRING);
    const vesk_node other = store.allocNode(VESK_KIND_STRING);
    itemsOf(*store.slotAt(a))->push_back(mine);
    store.link(a, mine);
    // Stored unchecked: 0, beyond the store, and a node that is not a's.
    for (vesk_node h : {0u, 999u, other}) itemsOf(*store.slotAt(a))->push_back(h);
    store.releaseNode(a);
    EXPECT_EQ(store.slotAt(other)->kind, VESK_KIND_STRING);
    EXPECT_EQ(store.freeSlots(), (std::vector<vesk_node>{mine, a}));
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
    EXPECT_FALSE(store.canAttach(inner, outer));       // into its own descendant
    EXPECT_FALSE(store.canAttach(outer, outer));       // into itself
    EXPECT_FALSE(store.canAttach(store.root(), inner));  // already has a parent
    EXPECT_FALSE(store.canAttach(outer, store.root()));
    EXPECT_TRUE(store.canAttach(inner, loose));
    EXPECT_TRUE(store.canAttach(inner, 0));     // stored unchecked
    EXPECT_TRUE(store.canAttach(inner, 4242));  // stored unchecked
}

TEST(NodeStore, MillionDeepSubtreeReleasesOnSmallStack) {
    test::runOnStack(test::kWindowsStack, [] {
        NodeStore store;
        const std::size_t depth = test::kDeepLevels;
        vesk_node top = store.allocNode(VESK_KIND_BLOCK);
        vesk_node cur = top;
        for (std::size_t i = 0; i < depth; ++i) {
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
        ASSERT_EQ(store.freeSlots().size(), depth + 1);
        // Children first: the deepest node went first, the top last.
        EXPECT_EQ(store.freeSlots().front(), cur);
        EXPECT_EQ(store.freeSlots().back(), top);
    });
}
