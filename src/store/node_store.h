// The per-document node store: one flat array of slots, a handle being the
// index of its slot. Slot 0 is reserved; released slots are reused last in,
// first out.
//
// Texts are compact Texts: those read from a parsed text borrow from the
// store's arena, which lives as long as the store; those set by editing own
// a heap copy, freed when they are replaced or their node is released.
//
// A store that a parse or a rebuild made in one go, and that nothing changed
// since, is "built in bulk": its nodes then hold no memory of their own
// besides the key indexes of their large maps, which the store lists, so it
// ends without visiting its slots.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "store/ordered_map.h"
#include "store/comment_table.h"
#include "store/row_cells.h"
#include "store/seq.h"
#include "store/text.h"
#include "store/text_arena.h"
#include "vesk.h"

namespace vesk {

// What the non-string kinds hold beyond their comment; each kind carries only
// its own fields. The containers, which alone can be ancestors of other
// nodes, also hold their ancestor link (see NodeStore::canAttach): strings
// and rows are never on a chain of them, so their slots need no room for it.
using Entries = OrderedMap<vesk_node, Text, Seq<std::pair<Text, vesk_node>>>;  // key -> child
using Cells = RowCells;                                                        // column -> text
using Items = Seq<vesk_node>;
using Columns = Seq<Text>;
static_assert(sizeof(Entries) == 24 && sizeof(Cells) == 16);
static_assert(sizeof(std::pair<Text, vesk_node>) == 12);

// A container's ancestor link: some ancestor of the container, 0 exactly
// when it has no parent; a shortcut towards the top of its tree, kept short
// by NodeStore::canAttach. The bodies had no padding to take it, so each
// grows by 8 bytes (they are 8-byte aligned) while every slot shrinks by 4;
// containers are a minority of the nodes.
struct BlockBody {
    Entries entries;
    vesk_node ancestor = 0;
};
struct ArrayBody {
    Text headerComment;
    vesk_node ancestor = 0;
    Items items;
};
struct TableBody {
    Text headerComment;
    vesk_node ancestor = 0;
    Items items;  // row nodes
    Columns columns;
};
struct KeyedTableBody {
    Text headerComment;
    vesk_node ancestor = 0;
    Entries entries;  // row key -> row node
    Columns columns;
};
struct RowBody {
    Cells cells;
};

inline bool hasBodyKind(unsigned kind) noexcept {
    return kind >= VESK_KIND_BLOCK && kind <= VESK_KIND_ROW;
}

// 16 bytes: a string node's text and a container's body share their place,
// a container's ancestor link lives in its body, and the comment, which few
// nodes have, is kept beside the slots.
#pragma pack(push, 4)
struct NodeSlot {
    NodeSlot() noexcept : text_() {}
    NodeSlot(NodeSlot&& other) noexcept;
    NodeSlot& operator=(NodeSlot&& other) noexcept;
    ~NodeSlot() { clearPayload(); }

    // Makes an empty slot (free, without comment or links) a node of
    // `kind` with the empty `body` made for it (null for a string), which
    // lives in the store's arena when `inArena` is set.
    void becomeNode(std::uint8_t kind, void* freshBody, bool inArena) noexcept;

    // The text of a string node; the empty text for every other kind. Only
    // a string node's text may be assigned.
    const Text& text() const noexcept { return hasBodyKind(kind) ? kNoText : text_; }
    Text& text() noexcept { return text_; }

    union {
        // Of a string node, and the empty text of a free slot.
        Text text_;
        // Of a container or row: a BlockBody, ArrayBody, TableBody,
        // KeyedTableBody or RowBody as `kind` says, sized for its kind alone.
        void* body;
    };
    // The container that lists this node, 0 when none. A container walks,
    // exports and releases only the children whose link names it, so a
    // stale or foreign handle stored in it can never reach another's node.
    // Of a free slot: the next slot of the free list, 0 for the last; read
    // it as a parent only once `kind` says the slot is live.
    vesk_node parent = 0;
    std::uint8_t kind = VESK_KIND_NONE;
    // Whether the store holds a comment for this slot (most have none, so
    // comments live beside the slots: see NodeStore::comment).
    bool commented = false;
    // Whether the body lives in the store's arena: ending it then runs its
    // destructor but frees no memory.
    bool arenaBody = false;

private:
    static const Text kNoText;
    // Ends the text or deletes the body, as `kind` says.
    void clearPayload() noexcept;
};
#pragma pack(pop)
static_assert(sizeof(NodeSlot) == 16);

// Per-kind views of a slot's body: null when the kind has no such field.
Entries* entriesOf(NodeSlot& s) noexcept;                 // block, keyed table
Items* itemsOf(NodeSlot& s) noexcept;                     // array, table
Text* headerCommentOf(NodeSlot& s) noexcept;              // array, table, keyed table
Columns* columnsOf(NodeSlot& s) noexcept;                 // table, keyed table
Cells* cellsOf(NodeSlot& s) noexcept;                     // row
const Entries* entriesOf(const NodeSlot& s) noexcept;
const Items* itemsOf(const NodeSlot& s) noexcept;
const Text* headerCommentOf(const NodeSlot& s) noexcept;
const Columns* columnsOf(const NodeSlot& s) noexcept;
const Cells* cellsOf(const NodeSlot& s) noexcept;
vesk_node* ancestorOf(NodeSlot& s) noexcept;              // block, array, table, keyed table
const vesk_node* ancestorOf(const NodeSlot& s) noexcept;

inline bool isContainerKind(unsigned kind) noexcept {
    return kind >= VESK_KIND_BLOCK && kind <= VESK_KIND_KEYED_TABLE;
}

class NodeStore {
public:
    // Slot 0 and an empty root block at handle 1. May throw std::bad_alloc.
    NodeStore();
    // The same, for a parse or a rebuild to fill: the root's body is in the
    // arena, as every body it makes will be, so that it may end the build
    // with markBuiltInBulk. The first page of slots has room for about
    // `slots` slots (up to a page), so that it need not grow in steps.
    struct ForBulk {
        std::size_t slots = 0;
    };
    explicit NodeStore(ForBulk bulk);
    // Where a store made in bulk may start: its first page of slots and the
    // first room of its two arenas, one after the other in one block, so
    // that a small document costs one heap block with its store.
    struct StartRoom {
        std::size_t slots = 0;      // of the first page
        std::size_t nodeBytes = 0;  // the node arena's first room
        std::size_t textBytes = 0;  // the text arena's first room
        std::size_t bytes() const noexcept;
    };
    // The room for reading a text of `bytes` bytes: what the generated
    // configurations of the benchmarks take, up to about 100 KB.
    static StartRoom startRoomToRead(std::size_t bytes) noexcept;
    // As NodeStore(ForBulk), starting in `room`, a block of sizes.bytes()
    // bytes aligned for any object, with room for one slot at least. The
    // block must outlive this store and every store that takes its texts or
    // swaps with it: in practice the store's document owns it. Throws
    // std::bad_alloc.
    NodeStore(ForBulk, const StartRoom& sizes, void* room);
    // About how many slots reading a text of `bytes` bytes takes: a node per
    // 16 bytes or more in the generated configurations of the benchmarks.
    static std::size_t slotsToRead(std::size_t bytes) noexcept { return bytes / 16 + 8; }
    NodeStore(const NodeStore&) = delete;
    NodeStore& operator=(const NodeStore&) = delete;
    ~NodeStore();

    // The slot, or null for handle 0 or a handle beyond the store. Whoever
    // may change the slot may change what it holds: the store is then no
    // longer built in bulk.
    NodeSlot* slotAt(vesk_node h) noexcept {
        builtInBulk_ = false;
        return h != 0 && h < size_ ? &at(h) : nullptr;
    }
    const NodeSlot* slotAt(vesk_node h) const noexcept {
        return h != 0 && h < size_ ? &const_cast<NodeStore*>(this)->at(h) : nullptr;
    }
    std::size_t slotCount() const noexcept { return size_; }
    vesk_node root() const noexcept { return root_; }

    // A fresh slot of `kind` (2 to 7): the most recently released slot, else
    // a new one at the end (which may move the slots of the first page).
    // Throws std::bad_alloc with the store unchanged.
    vesk_node allocNode(std::uint8_t kind) {
        builtInBulk_ = false;
        return makeNode(kind, nullptr);
    }

    // As allocNode, for nodes made in bulk (a parse, a rebuild): the body
    // goes into the arena, so making it costs no heap block, and its memory
    // stays until the store is destroyed, even when the node is released.
    vesk_node allocKeptNode(std::uint8_t kind) { return makeNode(kind, &nodeArena_); }
    // As allocKeptNode followed by link(parent, node), for a live container
    // `parent` that lists the node: the new node names its parent (and, as
    // a container, its ancestor) from the start. Throws std::bad_alloc with
    // the store unchanged.
    vesk_node allocKeptChild(std::uint8_t kind, vesk_node parent) {
        // Most nodes of a parse are strings in slots never used: those are
        // made here, the rest out of line.
        if (hasBodyKind(kind) || freeHead_ != 0 || size_ == capacity_) return makeNode(kind, &nodeArena_, parent);
        const auto h = static_cast<vesk_node>(size_++);
        NodeSlot& s = *new (&at(h)) NodeSlot();
        s.kind = kind;
        s.parent = parent;
        return h;
    }

    // Frees the node and its subtree: children first, depth first, in
    // sequence order, each slot pushed onto the free list after its children.
    // Handle 0, a handle beyond the store and a free slot do nothing. Walks
    // without recursion or allocation, so it never fails.
    void releaseNode(vesk_node h) noexcept;

    // Whether `child` may be attached to `container`, a live container: a live
    // child must have no parent yet (not even this container), must not be
    // the root, and must not be the container or one of its ancestors.
    // Handles that name no live node may always be stored. Amortised
    // logarithmic in the store's size whatever the depth; it shortens the
    // ancestor links it follows, hence not const.
    bool canAttach(vesk_node container, vesk_node child) noexcept;

    // Records `container` as the parent of a live `child`; other handles are
    // stored unchecked and get no link.
    void link(vesk_node container, vesk_node child) noexcept;

    // Whether `child` is listed by `container` as its own.
    bool owns(vesk_node container, vesk_node child) const noexcept {
        const NodeSlot* s = slotAt(child);
        return s && s->kind != VESK_KIND_NONE && s->parent == container;
    }

    // The comment of any slot, live or free (the empty text when it has
    // none). The reference lasts until the comment is set again or the slot
    // is released or reused.
    const Text& comment(vesk_node h) const noexcept {
        const NodeSlot* s = slotAt(h);
        return s && s->commented ? *comments_.find(h) : kNoComment;
    }
    // Replaces the comment of the slot `h` (which must exist); the empty
    // text removes it. Throws std::bad_alloc with the store unchanged.
    void setComment(vesk_node h, Text text);
    // Gives each slot of `comments` (live, without a comment, each once) its
    // text (not empty), taking the texts: for a parse, which learns its
    // comments one by one. Throws std::bad_alloc with the store and the
    // entries unchanged.
    void addNewComments(CommentTable::Entry* comments, std::size_t count);
    // The same for a store without comments, whose table becomes `list`
    // itself (see CommentTable::adopt, whose conditions hold). Throws
    // std::bad_alloc with the store and the list unchanged; on success the
    // store owns the list's block.
    void adoptComments(CommentTable::Entry* list, std::size_t capacity, std::size_t count);

    // A Text of `text` that borrows from the store's arena, for texts read
    // in bulk (a parse, a rebuild): they stay until the store is destroyed.
    // A short text is held inline instead.
    // Throws std::bad_alloc, or std::length_error for a text too long.
    Text keep(std::string_view text) {
        if (text.empty()) return Text();
        keptBytes_ += text.size() + 1;
        if (text.size() <= Text::kInlineSize) return Text::inlined(text);
        if (text.size() >= Text::kLongSize) return keepLong(text);
        char* at = textArena_.reserve(text.size());
        std::memcpy(at, text.data(), text.size());
        return Text::borrowing(textArena_.commit(text.size()));
    }
    // keep for a text of `size` bytes, more than Text::kInlineSize and fewer
    // than Text::kLongSize, that a cache may hold already as `held` (when
    // `isHeld`): then the result is keepAgain(held), else a new kept text.
    // `write(at)` writes the bytes; it runs either way, into room that a held
    // text leaves to the next, so that the caller does not branch on whether
    // its cache had the text, which is hard to predict. Throws std::bad_alloc.
    template <class Write>
    Text keepUnlessHeld(std::size_t size, Write write, const Text& held, bool isHeld) {
        const char* heldBytes = held.data();
        keptBytes_ += size + 1;
        char* at = textArena_.reserve(size);
        write(at);
        textArena_.commitUnless(size, isHeld);
        return Text::borrowing(std::string_view(isHeld ? heldBytes : at, size));
    }
    // Another use of a text this store kept: the bytes are shared, not copied.
    Text keepAgain(const Text& kept) noexcept {
        keptBytes_ += kept.size() + 1;
        return Text::borrowing(kept);
    }

    // Bytes of the texts kept, each counted as often as it was kept (NULs
    // included): about what they take written out.
    std::size_t keptTextBytes() const noexcept { return keptBytes_; }

    // Takes over the kept texts of `other`, which is about to be rebuilt
    // into this store: a Text of `other` that borrows may then be borrowed
    // as is (see carry). Only for a store that has kept no text yet.
    void takeTextsOf(NodeStore& other) noexcept { swapTexts(other); }
    // Gives them back, when the rebuild failed.
    void returnTextsTo(NodeStore& other) noexcept { swapTexts(other); }

    // A Text of this store for a text of the store whose kept texts it took
    // over: a borrowed one is borrowed again (an inline one copied), an
    // owned one kept. Throws as keep does.
    Text carry(const Text& text) { return text.owned() ? keep(text.view()) : Text::borrowing(text); }

    // Gives an empty sequence room for `count` elements in the arena, for
    // lists made in bulk whose length is known: they then cost no heap
    // block. Throws std::bad_alloc with the sequence unchanged.
    template <class T>
    void keepRoom(Seq<T>& seq, std::size_t count) {
        if (count != 0) seq.borrow(nodeArena_.allocate(count * sizeof(T)), count);
    }
    // The same for an empty map's pairs, with its index sized too.
    template <class V, class K, class T>
    void keepRoom(OrderedMap<V, K, Seq<T>>& map, std::size_t count) {
        keepRoom(map.entries(), count);
        map.reserve(count);
        if (map.indexed()) listIndex(map);
    }
    // Gives `map`, which keepRoom sized, an index built as its pairs were
    // gathered (see OrderedMap::adoptIndex). Throws std::bad_alloc with the
    // map unchanged.
    template <class V, class K, class T>
    void adoptIndex(OrderedMap<V, K, Seq<T>>& map, KeyIndex&& index) {
        listIndex(map);
        map.adoptIndex(std::move(index));
    }

    // Ends a parse or a rebuild into this store, made with ForBulk: every
    // body it made is in the arena, every text and list kept, and the only
    // memory its nodes own is the key indexes of maps that keepRoom or
    // adoptIndex sized. Until the next change (slotAt, allocNode, link,
    // canAttach, releaseNode), the store may end without visiting its slots.
    void markBuiltInBulk() noexcept { builtInBulk_ = true; }

    // Room in the arena for the `count` values of a row made in bulk (see
    // RowCells::share), which the caller makes there; null for none. It
    // lives as long as the store. Throws std::bad_alloc.
    Text* rowValuesRoom(std::size_t count) {
        return count == 0 ? nullptr : static_cast<Text*>(nodeArena_.allocate(count * sizeof(Text)));
    }
    // Names for rows made in bulk to share (see RowCells::share), with room
    // for `count` names in the arena; the caller fills them before any row
    // takes them, and they never change after. They live as long as the
    // store. Throws std::bad_alloc.
    RowNames& newSharedNames(std::size_t count);

    // Room for `slots` slots in all, so that allocating up to that many
    // moves no slot. Throws std::bad_alloc with the store unchanged.
    void reserve(std::size_t slots);

    // Exchanges the whole contents with another store.
    void swap(NodeStore& other) noexcept {
        std::swap(pages_, other.pages_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(freeHead_, other.freeHead_);
        std::swap(freeCount_, other.freeCount_);
        std::swap(root_, other.root_);
        comments_.swap(other.comments_);
        swapTexts(other);
        std::swap(nodeArena_, other.nodeArena_);
        sharedNames_.swap(other.sharedNames_);
        std::swap(builtInBulk_, other.builtInBulk_);
        bulkIndexes_.swap(other.bulkIndexes_);
    }

    // Renumbers a store whose slots but slot 0 are all live: the node in
    // slot h moves to slot newHandle[h] (newHandle a permutation of
    // 1..slotCount()-1, with newHandle[0] == 0), and every handle the store
    // holds follows: parent links, child lists, comments and the root. A
    // container's ancestor link becomes its parent, and a block's entries
    // are put in the order of their new handles, so that a caller who
    // numbers the nodes in the order it wants them listed orders the blocks
    // too. The root's comment is dropped. `room` is an empty comment table
    // with room for commentCount() comments (CommentTable::withRoomFor),
    // which takes them; `newHandle` is used up. Never fails; a store built
    // in bulk stays so. Visits each slot once, without recursion.
    void renumber(std::vector<vesk_node>& newHandle, CommentTable& room) noexcept;
    std::size_t commentCount() const noexcept { return comments_.size(); }

    // The free slots, the next to be reused last.
    std::vector<vesk_node> freeSlots() const;
    std::size_t freeCount() const noexcept { return freeCount_; }

private:
    // Slots live in pages of kPageSize, so that growing never moves a full
    // page and never holds more than one page of unused slots. The first
    // page starts small and doubles (moving its slots) up to the full size,
    // since most documents are small.
    static constexpr unsigned kPageBits = 10;
    static constexpr std::size_t kPageSize = std::size_t(1) << kPageBits;
    static constexpr std::size_t kFirstPageStart = 8;

    // Room for a page of slots. The store makes each slot when it first
    // uses it and ends those it made (the slots below size_), so that a new
    // page costs no pass over it and a store built in bulk may leave its
    // slots unvisited.
    class SlotPage {
    public:
        // Throws std::bad_alloc.
        explicit SlotPage(std::size_t count);
        // Room for slots that someone else owns (see StartRoom).
        struct Borrowed {};
        SlotPage(Borrowed, NodeSlot* slots) noexcept : slots_(slots), count_(0) {}
        SlotPage(SlotPage&& other) noexcept
            : slots_(std::exchange(other.slots_, nullptr)), count_(other.count_) {}
        SlotPage& operator=(SlotPage&& other) noexcept {
            std::swap(slots_, other.slots_);
            std::swap(count_, other.count_);
            return *this;
        }
        ~SlotPage();
        NodeSlot* get() const noexcept { return slots_; }
        NodeSlot& operator[](std::size_t i) const noexcept { return slots_[i]; }

    private:
        NodeSlot* slots_;
        std::size_t count_;  // 0 for borrowed room, which is not freed
    };

    // A key index of a map made in bulk, and how to free it.
    struct BulkIndex {
        void* map;
        void (*drop)(void* map) noexcept;
    };
    // Lists the index of `map` for ending the store built in bulk. Throws
    // std::bad_alloc; the store is then not to be marked built in bulk.
    template <class Map>
    void listIndex(Map& map) {
        bulkIndexes_.push_back({&map, [](void* m) noexcept { static_cast<Map*>(m)->dropIndex(); }});
    }

    NodeSlot& at(vesk_node h) noexcept { return pages_[h >> kPageBits][h & (kPageSize - 1)]; }
    // A node of `kind` in the most recently released slot or a new one, its
    // body made in `arena` when given, listed by `parent` (0 for none).
    // Throws std::bad_alloc with the store unchanged.
    vesk_node makeNode(std::uint8_t kind, TextArena* arena, vesk_node parent = 0);
    // Adds room for at least one more slot, up to `wanted` slots in all.
    // Throws std::bad_alloc with the store unchanged.
    void grow(std::size_t wanted);
    // keep for a text whose length goes before its bytes.
    Text keepLong(std::string_view text);
    // Empties a slot and drops its comment.
    void resetSlot(vesk_node h) noexcept;
    vesk_node topOf(vesk_node h) noexcept;
    void swapTexts(NodeStore& other) noexcept {
        std::swap(textArena_, other.textArena_);
        std::swap(keptBytes_, other.keptBytes_);
    }

    // Declared first: they outlive the slots that borrow from them. Texts and
    // nodes (bodies, lists) are apart so that a rebuild can keep the texts
    // and drop the old nodes.
    TextArena textArena_;
    std::size_t keptBytes_ = 0;  // see keptTextBytes
    TextArena nodeArena_;
    // Names shared by rows, made in the node arena: after the arena, which
    // holds them, and before the slots, whose rows may take them. The arena
    // frees no object, so their destructors run here. Each links to the one
    // made before it, so that listing them costs no heap block.
    struct SharedNames {
        struct Link {
            RowNames names;
            Link* previous;
        };
        Link* last = nullptr;

        SharedNames() noexcept = default;
        SharedNames(const SharedNames&) = delete;
        SharedNames& operator=(const SharedNames&) = delete;
        ~SharedNames();
        void swap(SharedNames& other) noexcept { std::swap(last, other.last); }
        // Forgets them without running their destructors.
        void clear() noexcept { last = nullptr; }
    };
    SharedNames sharedNames_;
    // The first page's entry of a store made in its room lies in the node
    // arena, so that the store costs no heap block of its own: parsing an
    // empty text takes 140 instructions fewer (of 1,545).
    Seq<SlotPage> pages_;
    std::size_t size_ = 0;      // slots in use or free, slot 0 included
    std::size_t capacity_ = 0;  // slots the pages hold
    // The free list runs through the free slots' parent links, most
    // recently released first, so releasing never allocates.
    vesk_node freeHead_ = 0;
    std::size_t freeCount_ = 0;
    vesk_node root_ = 0;
    // The comments of the slots marked `commented`, by handle.
    CommentTable comments_;
    // Whether the store is built in bulk (see markBuiltInBulk), and the
    // key indexes that it then frees alone of all its nodes hold.
    bool builtInBulk_ = false;
    std::vector<BulkIndex> bulkIndexes_;
    static const Text kNoComment;
};

}  // namespace vesk
