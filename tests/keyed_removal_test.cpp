// Removing by key from blocks, keyed tables and rows, at every place of long
// sequences: after each removal the remaining keys keep their order, sit at
// positions 0 to len - 1 and are found by key with their own values; new
// keys still go last, also after many removals at the front.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ffi/document.h"
#include "support/store_check.h"
#include "vesk.h"

using namespace vesk::test;

namespace {

std::string text(vesk_str v) { return std::string(v.ptr, v.len); }

// One kind of keyed sequence, reached through the C interface. Each value is
// "v" followed by its key, so that a value found anywhere tells whose it is.
struct Sequence {
    const char* name;
    vesk_node (*make)(vesk_doc* d);
    void (*add)(vesk_doc* d, vesk_node h, const std::string& key);
    vesk_status (*remove)(vesk_doc* d, vesk_node h, const std::string& key);
    std::uint64_t (*len)(const vesk_doc* d, vesk_node h);
    std::string (*keyAt)(const vesk_doc* d, vesk_node h, std::uint64_t pos);
    std::string (*valueAt)(const vesk_doc* d, vesk_node h, std::uint64_t pos);
    std::string (*valueOf)(const vesk_doc* d, vesk_node h, const std::string& key);  // "" when absent
};

const Sequence kSequences[] = {
    {"block", vesk_new_block,
     [](vesk_doc* d, vesk_node h, const std::string& k) {
         const std::string v = "v" + k;
         ASSERT_EQ(vesk_map_set(d, h, k.data(), k.size(), vesk_new_string(d, v.data(), v.size())), VESK_OK);
     },
     [](vesk_doc* d, vesk_node h, const std::string& k) { return vesk_map_remove(d, h, k.data(), k.size()); },
     vesk_map_len,
     [](const vesk_doc* d, vesk_node h, std::uint64_t p) { return text(vesk_map_key_at(d, h, p)); },
     [](const vesk_doc* d, vesk_node h, std::uint64_t p) { return text(vesk_string_get(d, vesk_map_value_at(d, h, p))); },
     [](const vesk_doc* d, vesk_node h, const std::string& k) {
         return text(vesk_string_get(d, vesk_map_get(d, h, k.data(), k.size())));
     }},
    {"keyed table", vesk_new_keyed_table,
     [](vesk_doc* d, vesk_node h, const std::string& k) {
         const vesk_node row = vesk_new_row(d);
         const std::string v = "v" + k;
         ASSERT_EQ(vesk_row_comment_set(d, row, v.data(), v.size()), VESK_OK);
         ASSERT_EQ(vesk_keyed_table_row_set(d, h, k.data(), k.size(), row), VESK_OK);
     },
     [](vesk_doc* d, vesk_node h, const std::string& k) {
         return vesk_keyed_table_row_remove(d, h, k.data(), k.size());
     },
     vesk_keyed_table_row_count,
     [](const vesk_doc* d, vesk_node h, std::uint64_t p) { return text(vesk_keyed_table_row_key_at(d, h, p)); },
     [](const vesk_doc* d, vesk_node h, std::uint64_t p) {
         return text(vesk_row_comment_get(d, vesk_keyed_table_row_at(d, h, p)));
     },
     [](const vesk_doc* d, vesk_node h, const std::string& k) {
         return text(vesk_row_comment_get(d, vesk_keyed_table_row_get(d, h, k.data(), k.size())));
     }},
    {"row", vesk_new_row,
     [](vesk_doc* d, vesk_node h, const std::string& k) {
         const std::string v = "v" + k;
         ASSERT_EQ(vesk_row_set(d, h, k.data(), k.size(), v.data(), v.size()), VESK_OK);
     },
     [](vesk_doc* d, vesk_node h, const std::string& k) { return vesk_row_remove(d, h, k.data(), k.size()); },
     vesk_row_col_count,
     [](const vesk_doc* d, vesk_node h, std::uint64_t p) { return text(vesk_row_col_name_at(d, h, p)); },
     [](const vesk_doc* d, vesk_node h, std::uint64_t p) { return text(vesk_row_col_value_at(d, h, p)); },
     [](const vesk_doc* d, vesk_node h, const std::string& k) { return text(vesk_row_get(d, h, k.data(), k.size())); }},
};

// Where the next removal takes place, given the length and the number of
// removals so far.
struct Plan {
    const char* name;
    std::size_t keys;
    bool everyPosition;  // check every position after each removal, else a few
    std::size_t (*pick)(std::size_t len, std::size_t step);
};

const Plan kPlans[] = {
    {"front", 160, true, [](std::size_t, std::size_t) -> std::size_t { return 0; }},
    {"back", 160, true, [](std::size_t len, std::size_t) { return len - 1; }},
    {"middle", 160, true, [](std::size_t len, std::size_t) { return len / 2; }},
    {"near the front", 160, true, [](std::size_t len, std::size_t) { return len / 8; }},
    {"near the back", 160, true, [](std::size_t len, std::size_t) { return len - 1 - len / 8; }},
    {"alternating ends", 160, true, [](std::size_t len, std::size_t step) { return step % 2 ? 0 : len - 1; }},
    {"scattered", 160, true, [](std::size_t len, std::size_t step) { return step * 7919 % len; }},
    {"front of a long sequence", 3000, false, [](std::size_t, std::size_t) -> std::size_t { return 0; }},
    {"middle of a long sequence", 3000, false, [](std::size_t len, std::size_t) { return len / 2; }},
};

// Compares the sequence with the expected keys: its length, the key and value
// at each checked position, and the value found under that key.
void expectKeys(const Sequence& s, vesk_doc* d, vesk_node h, const std::vector<std::string>& want,
                bool everyPosition, const std::string& context) {
    ASSERT_EQ(s.len(d, h), want.size()) << context;
    if (want.empty()) return;
    std::vector<std::size_t> positions;
    if (everyPosition) {
        for (std::size_t p = 0; p < want.size(); ++p) positions.push_back(p);
    } else {
        positions = {0, want.size() / 3, want.size() / 2, want.size() - 1};
    }
    for (std::size_t p : positions) {
        ASSERT_EQ(s.keyAt(d, h, p), want[p]) << context << ", position " << p;
        ASSERT_EQ(s.valueAt(d, h, p), "v" + want[p]) << context << ", position " << p;
        ASSERT_EQ(s.valueOf(d, h, want[p]), "v" + want[p]) << context << ", key " << want[p];
    }
}

// Removes the key at the plan's position, checking that it is gone.
void removeOne(const Sequence& s, const Plan& plan, vesk_doc* d, vesk_node h, std::vector<std::string>& keys,
               std::size_t step, const std::string& context) {
    const std::size_t p = plan.pick(keys.size(), step);
    const std::string key = keys[p];
    ASSERT_EQ(s.remove(d, h, key), VESK_OK) << context << ", key " << key;
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(p));
    ASSERT_EQ(s.valueOf(d, h, key), "") << context << ", removed key " << key;
    ASSERT_EQ(s.remove(d, h, key), VESK_NOT_FOUND) << context << ", removed key " << key;
    expectKeys(s, d, h, keys, plan.everyPosition, context + ", after removing " + key);
}

}  // namespace

// Three quarters of the keys go, new keys are appended, then the rest goes
// and the emptied sequence takes keys again.
TEST(KeyedRemoval, PositionsAndLookupsFollowEveryRemoval) {
    for (const Sequence& s : kSequences) {
        for (const Plan& plan : kPlans) {
            const std::string context = std::string(s.name) + ", " + plan.name;
            vesk_doc* d = vesk_doc_new();
            const vesk_node h = s.make(d);
            std::vector<std::string> keys;
            const auto add = [&](const std::string& key) {
                s.add(d, h, key);
                keys.push_back(key);
            };
            for (std::size_t i = 0; i < plan.keys; ++i) ASSERT_NO_FATAL_FAILURE(add("k" + std::to_string(i)));
            std::size_t step = 0;
            while (keys.size() > plan.keys / 4) {
                ASSERT_NO_FATAL_FAILURE(removeOne(s, plan, d, h, keys, step++, context));
            }
            for (std::size_t i = 0; i < plan.keys / 2; ++i) ASSERT_NO_FATAL_FAILURE(add("n" + std::to_string(i)));
            ASSERT_NO_FATAL_FAILURE(expectKeys(s, d, h, keys, plan.everyPosition, context + ", after appending"));
            while (!keys.empty()) ASSERT_NO_FATAL_FAILURE(removeOne(s, plan, d, h, keys, step++, context));
            for (const char* key : {"k0", "again", "n1"}) ASSERT_NO_FATAL_FAILURE(add(key));
            ASSERT_NO_FATAL_FAILURE(expectKeys(s, d, h, keys, true, context + ", refilled"));
            EXPECT_EQ(storeProblems(d->store), "") << context;
            vesk_doc_free(d);
        }
    }
}

// Read documents hand their maps an index built while the keys were read
// (blocks), or size it up front (row cells). Around the size at which a map
// takes an index, such maps lose pairs at the front, take new keys, are put
// in key order in place and lose the rest, as maps made by hand do.
TEST(KeyedRemoval, ReadMapsFollowRemovalsAtTheFront) {
    struct Read {
        const char* name;
        const Sequence& sequence;
        bool ordered;  // whether ordering in place sorts its keys
        std::string (*text)(const std::vector<std::string>& keys);
        vesk_node (*find)(const vesk_doc* d);
    } reads[] = {
        {"block", kSequences[0], true,
         [](const std::vector<std::string>& keys) {
             std::string t = "b {\n";
             for (const auto& k : keys) t += k + " v" + k + "\n";
             return t + "}\n";
         },
         [](const vesk_doc* d) { return vesk_map_get(d, vesk_doc_root(d), "b", 1); }},
        {"row", kSequences[2], false,
         [](const std::vector<std::string>& keys) {
             std::string names, values;
             for (const auto& k : keys) {
                 names += k + " ";
                 values += "v" + k + " ";
             }
             return "t [\n" + names + "\n" + values + "\n]\n";
         },
         [](const vesk_doc* d) { return vesk_table_row_at(d, vesk_map_get(d, vesk_doc_root(d), "t", 1), 0); }},
    };
    const Plan front = kPlans[0];
    for (const Read& r : reads) {
        for (std::size_t count : {2u, 8u, 9u, 10u, 12u, 17u, 40u}) {
            const std::string context = std::string(r.name) + " of " + std::to_string(count);
            const Sequence& s = r.sequence;
            std::vector<std::string> keys;
            for (std::size_t i = 0; i < count; ++i) keys.push_back("k" + std::to_string(100 + i));
            const std::string text = r.text(keys);
            vesk_doc* d = vesk_doc_parse(text.data(), text.size(), nullptr, nullptr);
            ASSERT_NE(d, nullptr) << context;
            const vesk_node h = r.find(d);
            ASSERT_NO_FATAL_FAILURE(expectKeys(s, d, h, keys, true, context + ", read"));
            std::size_t step = 0;
            while (keys.size() > count / 2) ASSERT_NO_FATAL_FAILURE(removeOne(s, front, d, h, keys, step++, context));
            const auto add = [&](const std::string& key) {
                s.add(d, h, key);
                keys.push_back(key);
            };
            // Two keys in, one out: the map grows back past its read size.
            for (std::size_t i = 0; i < count / 2 + 2; ++i) {
                ASSERT_NO_FATAL_FAILURE(add("n" + std::to_string(100 + i)));
                ASSERT_NO_FATAL_FAILURE(expectKeys(s, d, h, keys, true, context + ", appended"));
                ASSERT_NO_FATAL_FAILURE(removeOne(s, front, d, h, keys, step++, context));
                ASSERT_NO_FATAL_FAILURE(add("m" + std::to_string(100 + i)));
            }
            vesk_node_order(d, h);
            if (r.ordered) std::sort(keys.begin(), keys.end());
            ASSERT_NO_FATAL_FAILURE(expectKeys(s, d, h, keys, true, context + ", ordered"));
            while (!keys.empty()) ASSERT_NO_FATAL_FAILURE(removeOne(s, front, d, h, keys, step++, context));
            EXPECT_EQ(storeProblems(d->store), "") << context;
            vesk_doc_free(d);
        }
    }
}
