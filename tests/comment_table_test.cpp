// The comment table against std::unordered_map: sets, replacements and
// removals in the orders that stress its probing (runs of neighbouring
// handles, handles alike in their low bits, growth, removal inside runs).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/comment_table.h"

using namespace vesk;

namespace {

// One step of a case. It carries no text, because the test derives the text of a set from the
// step's index.
struct Op {
    bool set;  // else erase
    vesk_node h;
};

// Keeps the order of the handles, since the order of insertion is part of what a case tests.
std::vector<Op> setAll(std::vector<vesk_node> hs) {
    std::vector<Op> ops;
    for (vesk_node h : hs) ops.push_back({true, h});
    return ops;
}
// Takes a by value and appends to that copy, so calls can be nested to chain three phases.
std::vector<Op> then(std::vector<Op> a, const std::vector<Op>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Turns each step into an erase of the same handle in the same order, which is why callers wrap
// their handles in setAll first.
std::vector<Op> eraseAll(std::vector<Op> ops) {
    for (Op& op : ops) op.set = false;
    return ops;
}
// Both ends are included: range(2, 200, 2) gives 100 handles. Keep last + step within vesk_node,
// or h wraps round and the loop does not end.
std::vector<vesk_node> range(vesk_node first, vesk_node last, vesk_node step = 1) {
    std::vector<vesk_node> out;
    for (vesk_node h = first; h <= last; h += step) out.push_back(h);
    return out;
}

}  // namespace

// Applies each case's steps to both containers and compares them after every single step, so a
// failure names the step that caused it.
TEST(CommentTable, MatchesAMapThroughSetsReplacementsAndRemovals) {
    const std::vector<vesk_node> run = range(1, 200);
    const std::vector<vesk_node> evens = range(2, 200, 2);
    std::vector<vesk_node> lowBitsAlike;
    // 64 handles whose low 16 bits are all zero.
    for (vesk_node k = 1; k <= 64; ++k) lowBitsAlike.push_back(k << 16);
    std::vector<Op> random;
    // The fixed seed repeats the same steps on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // The first draw makes about six steps in ten a set, the second picks the handle; braces fix
    // that order. 4000 steps over 300 handles make replacements and repeated erases common.
    for (int i = 0; i < 4000; ++i) random.push_back({rng() % 10 < 6, static_cast<vesk_node>(1 + rng() % 300)});
    std::vector<vesk_node> backwards(run.rbegin(), run.rend());

    // Some steps erase what is not there: the second erase of handle 5, and handle 9, which was
    // never set. Both must leave the table unchanged.
    const std::vector<std::pair<const char*, std::vector<Op>>> cases = {
        {"a run of handles, as a parse adds them, erased in order", then(setAll(run), eraseAll(setAll(run)))},
        {"erased backwards", then(setAll(run), eraseAll(setAll(backwards)))},
        {"every other one erased, then set again", then(then(setAll(run), eraseAll(setAll(evens))), setAll(evens))},
        {"handles alike in their low bits", then(then(setAll(lowBitsAlike), eraseAll(setAll(range(1 << 16, 32 << 16, 1 << 16)))),
                                                setAll(lowBitsAlike))},
        {"the same handle replaced, erased twice, set again",
         {{true, 5}, {true, 5}, {true, 5}, {false, 5}, {false, 5}, {true, 5}, {false, 9}}},
        {"the largest handle", {{true, 0xFFFFFFFFu}, {true, 1}, {false, 0xFFFFFFFFu}}},
        {"a random mix", random},
    };
    for (const auto& [name, ops] : cases) {
        SCOPED_TRACE(name);
        CommentTable table;
        std::unordered_map<vesk_node, std::string> reference;
        // Holds every handle touched so far, erased ones included, so that the check also finds
        // entries that should be gone.
        std::set<vesk_node> seen;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const Op& op = ops[i];
            seen.insert(op.h);
            if (op.set) {
                // The text differs at each step, so a replacement that keeps the old text shows:
                // after three sets of handle 5 the table must hold "c2".
                const std::string text = "c" + std::to_string(i);
                table.set(op.h, Text::copy(text));
                reference[op.h] = text;
            } else {
                table.erase(op.h);
                reference.erase(op.h);
            }
            // The size would show a replacement stored as a second entry, which find alone could
            // miss.
            ASSERT_EQ(table.size(), reference.size()) << "after op " << i;
            for (vesk_node h : seen) {
                const Text* got = table.find(h);
                const auto want = reference.find(h);
                // Must stop the test on a mismatch: the block below reads want->second, which is
                // valid only if the reference holds the handle too.
                ASSERT_EQ(got != nullptr, want != reference.end()) << "handle " << h << " after op " << i;
                if (got) {
                    ASSERT_EQ(got->view(), want->second) << "handle " << h << " after op " << i;
                }
            }
        }
    }
}

// Finding and erasing in a table that has never held an entry must work, and swap must move all
// entries, leaving the other table empty but usable.
TEST(CommentTable, EmptyTableAndSwap) {
    CommentTable a;
    EXPECT_EQ(a.find(1), nullptr);
    a.erase(1);
    EXPECT_EQ(a.size(), 0u);
    CommentTable b;
    for (vesk_node h : {3u, 4u, 1000u}) b.set(h, Text::copy("b" + std::to_string(h)));
    a.swap(b);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.find(3), nullptr);
    for (vesk_node h : {3u, 4u, 1000u}) {
        ASSERT_NE(a.find(h), nullptr);
        EXPECT_EQ(a.find(h)->view(), "b" + std::to_string(h));
    }
}

// Adding many at once, into an empty table and into one that must grow
// several times over, finds each added and each held before.
TEST(CommentTable, AddNewInBulk) {
    // The pairs run from one entry into an empty table to 5000 into a table of 5.
    for (std::size_t held : {0u, 5u, 300u}) {
        for (std::size_t added : {1u, 7u, 9u, 5000u}) {
            SCOPED_TRACE(std::to_string(held) + " held, " + std::to_string(added) + " added");
            CommentTable table;
            for (vesk_node h = 1; h <= held; ++h) table.set(h, Text::copy("old" + std::to_string(h)));
            std::vector<CommentTable::Entry> entries;
            for (std::size_t i = 0; i < added; ++i) {
                // Handles start at 100000 in steps of 3, far above the held ones (at most 300), so
                // each handle given to addNew is new to the table and unique in the list.
                const vesk_node h = static_cast<vesk_node>(100000 + 3 * i);
                entries.push_back({h, Text::copy("new" + std::to_string(h))});
            }
            table.addNew(entries.data(), entries.size());
            ASSERT_EQ(table.size(), held + added);
            for (vesk_node h = 1; h <= held; ++h) ASSERT_EQ(table.find(h)->view(), "old" + std::to_string(h));
            for (std::size_t i = 0; i < added; ++i) {
                const vesk_node h = static_cast<vesk_node>(100000 + 3 * i);
                ASSERT_NE(table.find(h), nullptr) << h;
                ASSERT_EQ(table.find(h)->view(), "new" + std::to_string(h));
            }
            // Lies between 100000 and 100003, so it was never added.
            EXPECT_EQ(table.find(100001), nullptr);
        }
    }
}

// A list of comments made in a block from ::operator new becomes the table
// in place: at every load up to 7/8, for handles in a run (as a parse makes
// them), spread out, and alike in their low bits (long probe runs, so that
// placing one entry takes out others still waiting).
TEST(CommentTable, AdoptsAListInPlace) {
    // capacity is the number of entries the block has room for; the handles fill it from the
    // front.
    struct Case {
        const char* name;
        std::size_t capacity;
        std::vector<vesk_node> handles;
    };
    std::vector<vesk_node> spread;
    std::mt19937 rng(11);
    std::set<vesk_node> drawn;
    while (drawn.size() < 896) drawn.insert(static_cast<vesk_node>(1 + rng() % 1000000));
    // The set yields 896 distinct handles in ascending order, exactly 7/8 of the 1024 places.
    spread.assign(drawn.begin(), drawn.end());
    std::vector<vesk_node> lowBitsAlike;
    // 56 handles are 7/8 of 64 places, and their low 20 bits are all zero.
    for (vesk_node k = 1; k <= 56; ++k) lowBitsAlike.push_back(k << 20);
    const std::vector<Case> cases = {
        {"one", 8, {5}},
        {"a full small table", 8, range(1, 7)},
        {"a run at 7/8", 4096, range(1, 3584)},
        {"a run at half", 4096, range(100, 2147)},
        {"spread out", 1024, spread},
        {"alike in their low bits", 64, lowBitsAlike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CommentTable::fitsInPlace(c.handles.size(), c.capacity));
        // Raw storage: only the first handles.size() places get an entry, built by placement new.
        // The block is handed to adopt, and the test does not release it itself.
        auto* list = static_cast<CommentTable::Entry*>(::operator new(c.capacity * sizeof(CommentTable::Entry)));
        for (std::size_t i = 0; i < c.handles.size(); ++i) {
            ::new (static_cast<void*>(list + i)) CommentTable::Entry{c.handles[i], Text::copy("c" + std::to_string(c.handles[i]))};
        }
        CommentTable table;
        std::set<vesk_node> seen;
        // The callback must report each adopted handle. Because seen is a set, the comparison
        // below shows missing or foreign handles, but not one reported twice.
        table.adopt(list, c.capacity, c.handles.size(), [&](vesk_node h) { seen.insert(h); });
        EXPECT_EQ(seen, std::set<vesk_node>(c.handles.begin(), c.handles.end()));
        ASSERT_EQ(table.size(), c.handles.size());
        for (vesk_node h : c.handles) {
            const Text* got = table.find(h);
            ASSERT_NE(got, nullptr) << h;
            ASSERT_EQ(got->view(), "c" + std::to_string(h));
        }
        EXPECT_EQ(table.find(999999999), nullptr);
        // The adopted table goes on as any other: removals keep every
        // other handle reachable, and it grows past its first capacity.
        for (std::size_t i = 0; i < c.handles.size(); i += 2) table.erase(c.handles[i]);
        for (std::size_t i = 1; i < c.handles.size(); i += 2) ASSERT_NE(table.find(c.handles[i]), nullptr) << c.handles[i];
        // Adds as many new handles as the block had places, none of them equal to an adopted one,
        // on top of the survivors at odd positions.
        for (vesk_node h = 2000000; h < 2000000 + c.capacity; ++h) table.set(h, Text::copy("more"));
        for (std::size_t i = 1; i < c.handles.size(); i += 2) ASSERT_NE(table.find(c.handles[i]), nullptr) << c.handles[i];
    }
    // 3584 is 7/8 of 4096, so one more is refused. In the next two checks 3 entries would stay
    // below 7/8 of 12 and of 4, so it is the capacity itself that is refused.
    EXPECT_FALSE(CommentTable::fitsInPlace(3585, 4096));
    EXPECT_FALSE(CommentTable::fitsInPlace(3, 12));
    EXPECT_FALSE(CommentTable::fitsInPlace(3, 4));
}
