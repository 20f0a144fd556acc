// Every allocation along a sequence of editing calls is made to fail in
// turn: no exception leaves the library, the failing call reports its
// failure value and changes nothing, and the store stays consistent.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/failing_allocator.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

// Longer than any small-string buffer, so every copy takes memory.
constexpr char kLong[] = "a text long enough to live on the heap, whatever the library";
// The library takes a pointer and a length, so the terminating NUL that sizeof counts is left out.
constexpr std::uint64_t kLongLen = sizeof kLong - 1;

// The same number gives the same key each time, which is how later steps name entries made
// earlier: longKey(3) is "key number 3 of a long enough spelling" wherever it is built.
std::string longKey(int i) { return "key number " + std::to_string(i) + " of a long enough spelling"; }

bool ok(vesk_status s) { return s == VESK_OK; }

// Handles made along the sequence.
struct Made {
    // 0 stands for no handle. `row` and `node` are overwritten by each new row or node, so a step
    // that uses them means the latest one; the other handles are set once and serve the rest of
    // the sequence.
    vesk_node root = 0, block = 0, array = 0, table = 0, keyed = 0, row = 0, node = 0;
};

// Steps depend on the ones before them through Made and the document, so their order matters.
struct Step {
    std::string name;
    std::function<bool(vesk_doc*, Made&)> run;  // one library call; true on success
};

// Each step makes one library call, so a failure is pinned on it, and
// allocates nothing itself: its texts are made beforehand.
std::vector<Step> editingSequence() {
    std::vector<Step> steps;
    const auto add = [&](std::string name, std::function<bool(vesk_doc*, Made&)> run) {
        steps.push_back({std::move(name), std::move(run)});
    };
    // `into` selects the field of Made that receives the handle. A constructor that fails returns
    // 0, and that 0 is stored too, so later steps of the same round may be handed no node.
    const auto make = [&](const char* name, vesk_node Made::*into, vesk_node (*ctor)(vesk_doc*)) {
        add(name, [into, ctor](vesk_doc* d, Made& m) { return (m.*into = ctor(d)) != 0; });
    };
    // The string lands in m.node, so the step that attaches it has to come before anything else
    // writes that field.
    const auto makeString = [&] {
        add("vesk_new_string", [](vesk_doc* d, Made& m) { return (m.node = vesk_new_string(d, kLong, kLongLen)) != 0; });
    };

    // A block with a comment and string entries enough to grow its index.
    make("vesk_new_block", &Made::block, vesk_new_block);
    add("vesk_map_set new key", [](vesk_doc* d, Made& m) { return ok(vesk_map_set(d, m.root, kLong, kLongLen, m.block)); });
    add("vesk_node_comment_set",
        [](vesk_doc* d, Made& m) { return ok(vesk_node_comment_set(d, m.block, kLong, kLongLen)); });
    for (int i = 0; i < 20; ++i) {
        // The key is captured by value: it has to outlive this loop, and building it here keeps
        // its allocation out of the armed run. The new entry's handle goes to m.node for
        // vesk_string_set in the next step.
        add("vesk_map_get_or_insert", [k = longKey(i)](vesk_doc* d, Made& m) {
            return (m.node = vesk_map_get_or_insert(d, m.block, k.data(), k.size())) != 0;
        });
        add("vesk_string_set", [](vesk_doc* d, Made& m) { return ok(vesk_string_set(d, m.node, kLong, kLongLen)); });
    }
    makeString();
    // longKey(3) was inserted by the loop above, so this replaces a value instead of adding an
    // entry.
    add("vesk_map_set existing key", [k = longKey(3)](vesk_doc* d, Made& m) {
        return ok(vesk_map_set(d, m.block, k.data(), k.size(), m.node));
    });
    add("vesk_map_remove",
        [k = longKey(0)](vesk_doc* d, Made& m) { return ok(vesk_map_remove(d, m.block, k.data(), k.size())); });

    // An array grown past several capacities, edited in place.
    make("vesk_new_array", &Made::array, vesk_new_array);
    add("vesk_map_set array", [](vesk_doc* d, Made& m) { return ok(vesk_map_set(d, m.block, "array", 5, m.array)); });
    add("vesk_node_header_comment_set",
        [](vesk_doc* d, Made& m) { return ok(vesk_node_header_comment_set(d, m.array, kLong, kLongLen)); });
    for (int i = 0; i < 9; ++i) {
        makeString();
        add("vesk_array_push", [](vesk_doc* d, Made& m) { return ok(vesk_array_push(d, m.array, m.node)); });
    }
    make("vesk_new_block", &Made::node, vesk_new_block);
    // Index 2 exists among the nine strings pushed above; a block takes the string's place.
    // Removing index 0 afterwards leaves eight elements.
    add("vesk_array_set", [](vesk_doc* d, Made& m) { return ok(vesk_array_set(d, m.array, 2, m.node)); });
    add("vesk_array_remove", [](vesk_doc* d, Made& m) { return ok(vesk_array_remove(d, m.array, 0)); });

    // A table with columns and rows of cells.
    make("vesk_new_table", &Made::table, vesk_new_table);
    add("vesk_array_push table", [](vesk_doc* d, Made& m) { return ok(vesk_array_push(d, m.array, m.table)); });
    for (int i = 0; i < 5; ++i) {
        add("vesk_table_col_append", [k = longKey(i)](vesk_doc* d, Made& m) {
            return ok(vesk_table_col_append(d, m.table, k.data(), k.size()));
        });
    }
    // Each row gets cells for longKey(0) to longKey(4), the same names as the table's columns,
    // before it is appended.
    for (int r = 0; r < 5; ++r) {
        make("vesk_new_row", &Made::row, vesk_new_row);
        for (int i = 0; i < 5; ++i) {
            add("vesk_row_set new column", [k = longKey(i)](vesk_doc* d, Made& m) {
                return ok(vesk_row_set(d, m.row, k.data(), k.size(), kLong, kLongLen));
            });
        }
        add("vesk_row_comment_set",
            [](vesk_doc* d, Made& m) { return ok(vesk_row_comment_set(d, m.row, kLong, kLongLen)); });
        add("vesk_table_row_append", [](vesk_doc* d, Made& m) { return ok(vesk_table_row_append(d, m.table, m.row)); });
    }
    // m.row still names the fifth row, already appended, so this and the next two steps edit a row
    // inside its table. The new value is twice as long as the one it replaces.
    add("vesk_row_set existing column", [k = longKey(1), v = std::string(kLong) + kLong](vesk_doc* d, Made& m) {
        return ok(vesk_row_set(d, m.row, k.data(), k.size(), v.data(), v.size()));
    });
    add("vesk_row_remove",
        [k = longKey(0)](vesk_doc* d, Made& m) { return ok(vesk_row_remove(d, m.row, k.data(), k.size())); });
    // The row had cells 0 to 4 and lost 0, so longKey(5) is a new name and the row ends with cells
    // 1 to 5.
    add("vesk_row_set new column after a removal at the front", [k = longKey(5)](vesk_doc* d, Made& m) {
        return ok(vesk_row_set(d, m.row, k.data(), k.size(), kLong, kLongLen));
    });
    // A fresh row is needed because m.row already belongs to the table. It replaces row 0 of five,
    // and removing row 1 then leaves four.
    make("vesk_new_row", &Made::row, vesk_new_row);
    add("vesk_table_row_set", [](vesk_doc* d, Made& m) { return ok(vesk_table_row_set(d, m.table, 0, m.row)); });
    add("vesk_table_row_remove", [](vesk_doc* d, Made& m) { return ok(vesk_table_row_remove(d, m.table, 1)); });

    // A keyed table with rows enough to grow its index.
    make("vesk_new_keyed_table", &Made::keyed, vesk_new_keyed_table);
    add("vesk_map_set keyed", [](vesk_doc* d, Made& m) { return ok(vesk_map_set(d, m.root, "keyed", 5, m.keyed)); });
    add("vesk_keyed_table_col_append",
        [](vesk_doc* d, Made& m) { return ok(vesk_keyed_table_col_append(d, m.keyed, kLong, kLongLen)); });
    for (int i = 0; i < 20; ++i) {
        make("vesk_new_row", &Made::row, vesk_new_row);
        add("vesk_keyed_table_row_set new key", [k = longKey(i)](vesk_doc* d, Made& m) {
            return ok(vesk_keyed_table_row_set(d, m.keyed, k.data(), k.size(), m.row));
        });
    }
    make("vesk_new_row", &Made::row, vesk_new_row);
    // longKey(4) is among the twenty keys just added, so its row is replaced and the number of
    // rows stays the same.
    add("vesk_keyed_table_row_set existing key", [k = longKey(4)](vesk_doc* d, Made& m) {
        return ok(vesk_keyed_table_row_set(d, m.keyed, k.data(), k.size(), m.row));
    });
    add("vesk_keyed_table_row_remove", [k = longKey(2)](vesk_doc* d, Made& m) {
        return ok(vesk_keyed_table_row_remove(d, m.keyed, k.data(), k.size()));
    });
    make("vesk_new_row", &Made::row, vesk_new_row);
    add("vesk_keyed_table_row_set new key after a removal near the front", [k = longKey(9)](vesk_doc* d, Made& m) {
        return ok(vesk_keyed_table_row_set(d, m.keyed, k.data(), k.size(), m.row));
    });

    // Whole subtrees released, their slots then reused.
    add("vesk_map_remove subtree", [](vesk_doc* d, Made& m) { return ok(vesk_map_remove(d, m.block, "array", 5)); });
    // The array went with its entry, and the table inside it, so steps added from here on must not
    // use m.array or m.table.
    for (int i = 0; i < 3; ++i) makeString();
    return steps;
}

}  // namespace

// Checks the test tool itself: with 2 armed, the first allocation succeeds, the second throws and
// the third succeeds again, so one arming gives one failure. The nothrow form of new reports it as
// a null pointer.
TEST(FailingAllocator, FailsTheChosenAllocationOnce) {
    failNthAllocation(2);
    auto* first = new int(1);
    EXPECT_THROW((void)new int(2), std::bad_alloc);
    EXPECT_TRUE(allocationFailed());
    auto* third = new int(3);
    EXPECT_TRUE(disarmAllocationFailure());
    delete first;
    delete third;
    failNthAllocation(1);
    EXPECT_EQ(new (std::nothrow) int(4), nullptr);
    disarmAllocationFailure();
}

// Each round replays the whole sequence on a new document with allocation n armed, counted across
// all steps. Steps before the failure must succeed, and the one that meets it must fail and leave
// the store as it was. Later steps still run, since a document must survive use after a failure,
// but they may succeed or fail: something they build on may be absent.
TEST(AllocationFailure, EveryAllocationOfAnEditingSequence) {
    const std::vector<Step> steps = editingSequence();
    std::size_t injected = 0;
    for (std::size_t n = 1;; ++n) {
        // Made before arming, so creating the document is not part of what is counted.
        vesk_doc* doc = vesk_doc_new();
        ASSERT_NE(doc, nullptr);
        Made made;
        made.root = vesk_doc_root(doc);
        failNthAllocation(n);
        bool failedEarlier = false;
        for (const Step& step : steps) {
            std::string before;
            {
                // The inner scope ends the uncounted stretch before the step runs; otherwise the
                // step's own allocations would go uncounted as well.
                UncountedAllocations bookkeeping;
                before = describeStore(doc->store);
            }
            bool ok = false;
            bool escaped = false;
            try {
                ok = step.run(doc, made);
            } catch (...) {
                escaped = true;
            }
            // Lasts to the end of the iteration, so the strings and descriptions built for the
            // checks cannot use up the count meant for the library.
            UncountedAllocations bookkeeping;
            const std::string where = step.name + " with allocation " + std::to_string(n) + " failing";
            EXPECT_FALSE(escaped) << "exception escaped from " << where;
            // allocationFailed() stays true once the failure has happened, so failedEarlier is
            // what singles out the step that met it. If that is step 7, steps 1 to 6 take the
            // second branch, step 7 the first, and later ones neither.
            if (!failedEarlier && allocationFailed()) {
                failedEarlier = true;
                EXPECT_FALSE(ok) << where << " reported success";
                EXPECT_EQ(describeStore(doc->store), before) << where << " left a change behind";
            } else if (!failedEarlier) {
                EXPECT_TRUE(ok) << step.name << " failed without an allocation failure";
            }
            // Checked after every step, including those that follow the failure.
            const std::string problems = storeProblems(doc->store);
            ASSERT_EQ(problems, "") << where;
        }
        // Disarmed before the document is freed, so the result speaks for the steps alone.
        const bool failed = disarmAllocationFailure();
        vesk_doc_free(doc);
        if (!failed) break;  // the whole sequence ran: every allocation has failed once
        // Counts only rounds whose allocation was reached: a sequence of 250 allocations would end
        // in round 251 with 250 injected.
        ++injected;
    }
    // The sequence allocates often enough that the test covers real ground.
    EXPECT_GT(injected, 100u);
}
