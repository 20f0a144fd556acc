// Bytes decoded as a sequence of C interface calls on one document: the
// constructors, every setter and remover, the comment setters, the
// orderings, writing and parsing small texts, with handles drawn from those
// already seen and from anywhere. After every call the store keeps its
// invariants, a call that does not return VESK_OK changed nothing, and the
// document writes a text that parses back, unless a row disagrees with its
// table. Every writing and whole-document ordering gives what the reference
// paths through the core model give (support/reference_paths.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "support/store_check.h"
#include "vesk.h"

namespace {

using namespace vesk::fuzz;
using vesk::test::describeStore;
using vesk::test::storeProblems;

// Keys, columns and texts mostly come from a few spellings, so that calls
// meet each other's entries.
constexpr std::string_view kWords[] = {"a", "b", "key", "", "two words", "\"q\"\n#", "x", "a long key of some bytes"};

// One document under test and the handles met so far. Every choice comes from the input bytes, so
// the same input replays the same calls.
class Session {
public:
    explicit Session(ByteReader& in) : in_(in), doc_(vesk_doc_new()) {
        require(doc_ != nullptr, "vesk_doc_new failed");
        // The root goes in at once because handle() takes a remainder by the list's size, which
        // must not be zero.
        seen_.push_back(vesk_doc_root(doc_));
    }
    // Frees the document held at the end, which may be a parsed one that replaced the first. A
    // copied session would free it twice, hence the deleted copies.
    ~Session() { vesk_doc_free(doc_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void step();

private:
    // Bytes below 208 count back from the newest handle: with three seen, byte 4 gives 4 % 3 = 1
    // and so seen_[1]. Bytes 208 to 247 give the numbers 0 to 39, which may be free slots or nodes
    // never returned to the session, and the rest take a whole 32-bit number.
    vesk_node handle() {
        const std::uint8_t b = in_.byte();
        if (b < 208) return seen_[seen_.size() - 1 - b % seen_.size()];
        if (b < 248) return b - 208;
        return in_.u32();
    }
    std::string_view word() {
        const std::uint8_t b = in_.byte();
        // Byte 11 gives 11 % 8 = 3, the empty string; bytes from 224 up take a text from the input
        // instead.
        return b < 224 ? kWords[b % std::size(kWords)] : in_.text(24);
    }
    std::uint64_t position() {
        const std::uint8_t b = in_.byte();
        // Bytes below 250 give positions 0 to 7, near the ends of small containers. The other six
        // give values just under the 64-bit maximum, where adding to an index or scaling it would
        // overflow.
        return b < 250 ? b % 8 : ~std::uint64_t(0) - b;
    }
    // Drops 0, the result of a lookup that found nothing. Handles stay listed after their node is
    // released, so later calls also meet stale ones.
    void see(vesk_node h) {
        if (h != 0) seen_.push_back(h);
    }

    // Runs a call on `container` that returns a status: it is one of the
    // five, a status other than VESK_OK comes with an unchanged store, and
    // the nodes it released are whole subtrees of children the container
    // owned: each released node's parent was the container or was released
    // too. A node listed by a container that does not own it survives.
    template <class F>
    void edit(const char* name, vesk_node container, F&& call) {
        // The whole store as text, taken before the call, so that a refused call can be compared
        // with it and a failure can show the state it began from.
        const std::string before = describeStore(doc_->store);
        // Indexed by slot number. The parents must be recorded now, because after the call a
        // released slot no longer tells whose child it was.
        std::vector<std::int64_t> parentBefore;  // -1 for a free slot
        for (vesk_node n = 0; n < doc_->store.slotCount(); ++n) {
            const vesk::NodeSlot* s = doc_->store.slotAt(n);
            parentBefore.push_back(s && s->kind != VESK_KIND_NONE ? static_cast<std::int64_t>(s->parent) : -1);
        }
        const vesk_status s = call();
        require(s <= VESK_OUT_OF_RANGE, name, "status out of range");
        if (s != VESK_OK) require(describeStore(doc_->store) == before, name, "a refused call changed the store");
        // True for a slot that was in use before the call and is free after it. Slot 0 is never
        // counted.
        const auto releasedNow = [&](std::int64_t n) {
            return n > 0 && parentBefore[n] >= 0 &&
                   doc_->store.slotAt(static_cast<vesk_node>(n))->kind == VESK_KIND_NONE;
        };
        // Slots the call added lie past the end of parentBefore and are not looked at.
        for (std::size_t n = 1; n < parentBefore.size(); ++n) {
            if (!releasedNow(static_cast<std::int64_t>(n))) continue;
            const std::int64_t parent = parentBefore[n];
            // If container 5 owns 7 and 7 owns 9, removing 7 may free both: 7 has the container as
            // parent, and 9 has the released 7. Freeing a node whose parent is a surviving 4
            // fails.
            require(parent == container || releasedNow(parent), name,
                    "released node " + std::to_string(n) + " that was not the container's\n" + before);
        }
    }

    // Touches every byte of a view, so a dangling one shows.
    void read(vesk_str v) {
        // Holds for failed reads too: whatever the handle or position, the view must be non-null
        // and end in a NUL.
        require(v.ptr != nullptr, "a view with a null pointer");
        unsigned sum = 0;
        // Runs up to and including v.len, so the closing NUL is read as well.
        for (std::uint64_t i = 0; i <= v.len; ++i) sum += static_cast<unsigned char>(v.ptr[i]);
        require(v.ptr[v.len] == '\0', "a view without its NUL");
        (void)sum;
    }

    void order(bool wholeDocument, bool weighted);
    void readSomething();
    void checkDocument();

    // Only a reference, so the reader must outlive the session.
    ByteReader& in_;
    vesk_doc* doc_;
    // Oldest first, never empty, and valid only for the current doc_.
    std::vector<vesk_node> seen_;
};

// Covers the four orderings: whole document or one node, each plain or weighted. Their results do
// not pass through edit(), so the check at the end of step() is what examines the store
// afterwards.
void Session::order(bool wholeDocument, bool weighted) {
    const vesk_node node = wholeDocument ? 0 : handle();
    std::vector<std::string> keys;
    std::vector<const char*> keyPtrs;
    std::vector<float> weights;
    if (weighted) {
        // Between 0 and 5 weighted keys; the same key may come up more than once, and with
        // different weights.
        const std::size_t count = in_.byte() % 6;
        for (std::size_t i = 0; i < count; ++i) {
            keys.emplace_back(word());
            weights.push_back(in_.f32());
        }
        // The pointers are taken only once all keys are in place. A growing vector moves its
        // strings, and a short string keeps its characters inside itself, so earlier pointers
        // would dangle.
        for (const std::string& k : keys) keyPtrs.push_back(k.c_str());
    }
    if (wholeDocument) {
        orderDocument(doc_, weighted, keyPtrs.data(), weights.data(), keys.size());
        // Asks for the root again and makes it the newest handle, so the next calls can reach the
        // ordered tree whatever its handle is now.
        see(vesk_doc_root(doc_));
    } else if (weighted) {
        vesk_node_order_weighted(doc_, node, keyPtrs.data(), weights.data(), keys.size());
    } else {
        vesk_node_order(doc_, node);
    }
}

// Draws the same three arguments for each getter, used or not, then the choice. Getters that
// return a node feed see(), those that return text feed read().
void Session::readSomething() {
    const vesk_node h = handle();
    const std::uint64_t pos = position();
    const std::string_view w = word();
    switch (in_.byte() % 16) {
        case 0: see(vesk_array_get(doc_, h, pos)); break;
        case 1: see(vesk_map_value_at(doc_, h, pos)); break;
        case 2: see(vesk_map_get(doc_, h, w.data(), w.size())); break;
        case 3: see(vesk_table_row_at(doc_, h, pos)); break;
        case 4: see(vesk_keyed_table_row_at(doc_, h, pos)); break;
        case 5: see(vesk_keyed_table_row_get(doc_, h, w.data(), w.size())); break;
        case 6: read(vesk_node_comment_get(doc_, h)); break;
        case 7: read(vesk_node_header_comment_get(doc_, h)); break;
        case 8: read(vesk_string_get(doc_, h)); break;
        case 9: read(vesk_map_key_at(doc_, h, pos)); break;
        case 10: read(vesk_table_col_name(doc_, h, pos)); break;
        case 11: read(vesk_keyed_table_col_name(doc_, h, pos)); break;
        case 12: read(vesk_keyed_table_row_key_at(doc_, h, pos)); break;
        case 13: read(vesk_row_col_name_at(doc_, h, pos)); break;
        case 14: read(vesk_row_col_value_at(doc_, h, pos)); break;
        default: read(vesk_row_get(doc_, h, w.data(), w.size())); break;
    }
}

// Takes a handle, then the choice of call, then that call's own arguments, so the order of the
// draws is part of the input format: changing it gives saved inputs another meaning.
void Session::step() {
    const vesk_node h = handle();
    switch (in_.byte() % 34) {
        case 0: {
            const std::string_view t = word();
            // The new node hangs under nothing until a later setter happens to draw its handle.
            see(vesk_new_string(doc_, t.data(), t.size()));
            break;
        }
        case 1: see(vesk_new_block(doc_)); break;
        case 2: see(vesk_new_array(doc_)); break;
        case 3: see(vesk_new_table(doc_)); break;
        case 4: see(vesk_new_keyed_table(doc_)); break;
        case 5: see(vesk_new_row(doc_)); break;
        case 6: {
            const std::string_view t = word();
            edit("vesk_node_comment_set", h, [&] { return vesk_node_comment_set(doc_, h, t.data(), t.size()); });
            break;
        }
        case 7: {
            const std::string_view t = word();
            edit("vesk_node_header_comment_set", h,
                 [&] { return vesk_node_header_comment_set(doc_, h, t.data(), t.size()); });
            break;
        }
        case 8: {
            const std::string_view t = word();
            edit("vesk_string_set", h, [&] { return vesk_string_set(doc_, h, t.data(), t.size()); });
            break;
        }
        case 9: {
            const std::uint64_t pos = position();
            // The child may be the container itself, a node above it, one already placed elsewhere
            // or a free slot; whatever the call decides, the store must stay consistent.
            const vesk_node child = handle();
            edit("vesk_array_set", h, [&] { return vesk_array_set(doc_, h, pos, child); });
            break;
        }
        case 10: {
            const vesk_node child = handle();
            edit("vesk_array_push", h, [&] { return vesk_array_push(doc_, h, child); });
            break;
        }
        case 11: {
            const std::uint64_t pos = position();
            edit("vesk_array_remove", h, [&] { return vesk_array_remove(doc_, h, pos); });
            break;
        }
        case 12: {
            const std::string_view k = word();
            // Returns a node rather than a status, so it cannot go through edit().
            see(vesk_map_get_or_insert(doc_, h, k.data(), k.size()));
            break;
        }
        case 13: {
            const std::string_view k = word();
            const vesk_node child = handle();
            edit("vesk_map_set", h, [&] { return vesk_map_set(doc_, h, k.data(), k.size(), child); });
            break;
        }
        case 14: {
            const std::string_view k = word();
            edit("vesk_map_remove", h, [&] { return vesk_map_remove(doc_, h, k.data(), k.size()); });
            break;
        }
        case 15: {
            const std::string_view c = word();
            edit("vesk_table_col_append", h, [&] { return vesk_table_col_append(doc_, h, c.data(), c.size()); });
            break;
        }
        case 16: {
            const std::string_view c = word();
            edit("vesk_keyed_table_col_append", h,
                 [&] { return vesk_keyed_table_col_append(doc_, h, c.data(), c.size()); });
            break;
        }
        case 17: {
            // Need not be a row at all, so the call also meets nodes of the wrong kind.
            const vesk_node row = handle();
            edit("vesk_table_row_append", h, [&] { return vesk_table_row_append(doc_, h, row); });
            break;
        }
        case 18: {
            const std::uint64_t pos = position();
            const vesk_node row = handle();
            edit("vesk_table_row_set", h, [&] { return vesk_table_row_set(doc_, h, pos, row); });
            break;
        }
        case 19: {
            const std::uint64_t pos = position();
            edit("vesk_table_row_remove", h, [&] { return vesk_table_row_remove(doc_, h, pos); });
            break;
        }
        case 20: {
            const std::string_view k = word();
            const vesk_node row = handle();
            edit("vesk_keyed_table_row_set", h,
                 [&] { return vesk_keyed_table_row_set(doc_, h, k.data(), k.size(), row); });
            break;
        }
        case 21: {
            const std::string_view k = word();
            edit("vesk_keyed_table_row_remove", h,
                 [&] { return vesk_keyed_table_row_remove(doc_, h, k.data(), k.size()); });
            break;
        }
        case 22: {
            // The draws are separate statements because C++ leaves the order in which arguments
            // are evaluated open; inside the call, one input could mean different calls on
            // different builds.
            const std::string_view c = word();
            const std::string_view v = word();
            edit("vesk_row_set", h, [&] { return vesk_row_set(doc_, h, c.data(), c.size(), v.data(), v.size()); });
            break;
        }
        case 23: {
            const std::string_view c = word();
            edit("vesk_row_remove", h, [&] { return vesk_row_remove(doc_, h, c.data(), c.size()); });
            break;
        }
        case 24: {
            const std::string_view t = word();
            edit("vesk_row_comment_set", h, [&] { return vesk_row_comment_set(doc_, h, t.data(), t.size()); });
            break;
        }
        case 25: order(true, false); break;
        case 26: order(true, true); break;
        case 27: order(false, false); break;
        case 28: order(false, true); break;
        case 29: {
            // A new document from a small text replaces the current one.
            const std::string_view text = in_.text(64);
            // A text that does not parse leaves the session on its old document, which is freed
            // only once the new one exists.
            if (vesk_doc* parsed = parse(text)) {
                vesk_doc_free(doc_);
                doc_ = parsed;
                // Old handles belong to the freed document, so the list starts again with just the
                // new root.
                seen_.assign(1, vesk_doc_root(doc_));
            }
            break;
        }
        case 30: {
            const Written w = serialize(doc_, h, in_.byte() & 1 ? "\t" : "  ");
            // A drawn node may hold rows that do not fit their table, so that one kind of failure
            // is accepted and no other.
            require(w.text || isTabularFailure(w.error), "a node writes with an unexpected failure", w.error);
            break;
        }
        // Choices 31, 32 and 33 read, so reading gets three of the 34 numbers.
        default: readSomething(); break;
    }
    // Runs after reads and writes too, since they must not damage the store either.
    checkDocument();
}

void Session::checkDocument() {
    // The store is checked before writing, so that damage is reported as such and not as a strange
    // failure of the writer.
    const std::string problems = storeProblems(doc_->store);
    require(problems.empty(), "store inconsistent", problems + "\n" + describeStore(doc_->store));
    const Written w = serialize(doc_, 0, "\t");
    if (!w.text) {
        require(isTabularFailure(w.error), "the document writes with an unexpected failure",
                w.error + "\n" + describeStore(doc_->store));
        // Without a text there is nothing to parse back.
        return;
    }
    vesk_doc* again = parse(*w.text);
    require(again != nullptr, "the written document does not parse", *w.text);
    vesk_doc_free(again);
}

}  // namespace

// Each input gets its own session, so no document or handle carries over to the next. The reader
// is declared first because the session refers to it until it is destroyed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    Session session(in);
    // The limit bounds the time of one input: each step checks and writes the whole document, so
    // long runs on a growing document cost far more than their number of calls suggests.
    for (int calls = 0; calls < 400 && !in.empty(); ++calls) session.step();
    return 0;
}
