// The store's ordered map: insertion order, its index and its gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/ordered_map.h"

using namespace vesk;

namespace {

std::vector<std::string> keysOf(const OrderedMap<std::string>& m) {
    std::vector<std::string> keys;
    for (const auto& e : m) keys.push_back(e.first);
    return keys;
}

// The value under `key`, or "<absent>".
std::string valueOf(const OrderedMap<std::string>& m, std::string_view key) {
    const std::size_t p = m.find(key);
    return p == OrderedMap<std::string>::npos ? "<absent>" : m.entryAt(p).second;
}

}  // namespace

TEST(OrderedMap, SubscriptKeepsFirstInsertionOrder) {
    OrderedMap<std::string> m;
    m["b"] = "1";
    m["a"] = "2";
    m["c"] = "3";
    m["a"] = "4";  // existing key: same slot, same place
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(valueOf(m, "a"), "4");
    EXPECT_TRUE(m.contains("c"));
    EXPECT_FALSE(m.contains("C"));  // case matters
}

TEST(OrderedMap, ReindexAfterReorder) {
    OrderedMap<std::string> m;
    m["b"] = "B";
    m["a"] = "A";
    m["c"] = "C";
    std::stable_sort(m.entries().begin(), m.entries().end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    m.reindex();
    EXPECT_EQ(m.find("a"), 0u);
    EXPECT_EQ(m.find("b"), 1u);
    EXPECT_EQ(m.find("c"), 2u);
    EXPECT_EQ(valueOf(m, "a"), "A");
}

TEST(OrderedMap, EraseRenumbersLaterKeys) {
    // Enough keys to grow the index several times and to exercise collisions.
    OrderedMap<std::string> m;
    for (int i = 0; i < 1000; ++i) m[std::to_string(i)] = std::to_string(i);
    m[std::string("\0nul", 4)] = "nul";
    for (int i = 0; i < 1000; i += 3) m.erase(m.find(std::to_string(i)));
    std::size_t pos = 0;
    for (const auto& e : m) {
        ASSERT_EQ(m.find(e.first), pos) << e.first;
        ++pos;
    }
    for (int i = 0; i < 1000; i += 3) EXPECT_FALSE(m.contains(std::to_string(i)));
    EXPECT_EQ(valueOf(m, std::string("\0nul", 4)), "nul");
    EXPECT_FALSE(m.contains("nul"));
}

// Removals at the front leave a gap before the pairs, closed once it
// outgrows them: the pairs, positions, moves and reordering never show it.
TEST(OrderedMap, FrontRemovalsStayInvisible) {
    const auto value = [](std::size_t i) { return "value " + std::to_string(i) + " long enough for the heap"; };
    OrderedMap<std::string> m;
    for (std::size_t i = 0; i < 100; ++i) m["k" + std::to_string(i)] = value(i);
    for (int i = 0; i < 60; ++i) m.erase(0);  // the gap is closed at 51, then grows again
    m["new"] = "appended";
    const auto expectKeys = [](const OrderedMap<std::string>& map, const std::vector<std::string>& want) {
        ASSERT_EQ(keysOf(map), want);
        ASSERT_EQ(map.entries().size(), want.size());
        for (std::size_t p = 0; p < want.size(); ++p) {
            EXPECT_EQ(map.entries()[p].first, want[p]);
            EXPECT_EQ(map.find(want[p]), p) << want[p];
        }
    };
    std::vector<std::string> want;
    for (std::size_t i = 60; i < 100; ++i) want.push_back("k" + std::to_string(i));
    want.push_back("new");
    expectKeys(m, want);
    EXPECT_EQ(valueOf(m, "k60"), value(60));

    OrderedMap<std::string> moved(std::move(m));
    expectKeys(moved, want);
    EXPECT_TRUE(m.empty());  // a moved-from map is empty and usable
    m["x"] = "1";
    expectKeys(m, {"x"});
    m = std::move(moved);
    expectKeys(m, want);

    std::reverse(m.entries().begin(), m.entries().end());
    m.reindex();
    std::reverse(want.begin(), want.end());
    expectKeys(m, want);
    EXPECT_EQ(valueOf(m, "k99"), value(99));
}

// Scripts of edits around the size at which a map builds its index, where
// small maps move their pairs down and indexed ones widen a gap at the front.
// After every step the map must match a plain list of pairs: order,
// positions, values, and removed keys no longer found.
TEST(OrderedMap, EditsMatchAPlainListAroundTheIndexSize) {
    using Map = OrderedMap<std::string>;
    using List = std::vector<std::pair<std::string, std::string>>;
    // f: remove the first pair, m: the middle one, b: the last one,
    // a: append a new key, u: update the value of the first key in place,
    // r: reserve room for ten more, s: reverse the pairs and reindex,
    // i: reindex without reordering, v: move out and back.
    constexpr std::size_t K = Map::kLinearKeys;  // the largest map without an index
    const auto runOf = [](char op, std::size_t n) { return std::string(n, op); };
    struct Case {
        const char* name;
        std::size_t keys;
        std::string script;
    } cases[] = {
        {"small map emptied from the front", 5, "fffff"},
        {"small map refilled past the index size", 6, "ff" + runOf('a', K) + "f" + runOf('a', 4) + "ff"},
        {"index size reached and left from the front", K, "afafafaf" + runOf('f', K) + runOf('a', K + 2)},
        {"indexed map emptied from the front", K + 4, runOf('f', K + 4)},
        {"indexed map emptied, refilled and emptied", K + 12, runOf('f', K + 12) + runOf('a', K + 4) + runOf('f', K + 4)},
        {"gap kept while the index grows", K + 1, "ffff" + runOf('a', 3 * K) + runOf('f', 2 * K)},
        {"gap kept through reserve", K + 12, "fffffrafffrfffffaaa"},
        {"gap closed by reordering", K + 12, "fffffsfffafs"},
        {"gap kept through reindex", K + 12, "fffffifffaiff"},
        {"gap moves with the map", K + 12, "fffffvfffavffff"},
        {"removals at both ends and the middle", K + 16, "fbmfbmafbmfufbmffbbmmaaff"},
        {"values updated beside the gap", K + 8, "ffufffuafu"},
    };
    for (const Case& c : cases) {
        Map map;
        List list;
        std::vector<std::string> removed;  // keys are never reused: these stay absent
        std::size_t added = 0;
        const auto add = [&] {
            const std::string key = "key " + std::to_string(added++);
            const std::string value = "value of " + key + ", long enough for the heap";
            map.insertNew(key, value);
            list.emplace_back(key, value);
        };
        const auto remove = [&](std::size_t pos) {
            map.erase(pos);
            removed.push_back(list[pos].first);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
        };
        for (std::size_t i = 0; i < c.keys; ++i) add();
        for (const char* op = c.script.c_str(); *op; ++op) {
            const std::string context = std::string(c.name) + ", after '" + *op + "' at step " +
                                        std::to_string(op - c.script.c_str());
            const bool needsPairs = std::string_view("fmbu").find(*op) != std::string_view::npos;
            ASSERT_FALSE(needsPairs && list.empty()) << context << ": no pair left";
            switch (*op) {
                case 'f': remove(0); break;
                case 'm': remove(list.size() / 2); break;
                case 'b': remove(list.size() - 1); break;
                case 'a': add(); break;
                case 'u':
                    map[list.front().first] = "updated";
                    list.front().second = "updated";
                    break;
                case 'r': map.reserve(map.size() + 10); break;
                case 's':
                    std::reverse(map.entries().begin(), map.entries().end());
                    map.reindex();
                    std::reverse(list.begin(), list.end());
                    break;
                case 'i': map.reindex(); break;
                case 'v': {
                    Map moved(std::move(map));
                    ASSERT_TRUE(map.empty()) << context;
                    map = std::move(moved);
                    break;
                }
                default: FAIL() << "unknown step " << *op;
            }
            // Read-only: the writable entries() would close the gap.
            const Map& seen = map;
            ASSERT_EQ(seen.size(), list.size()) << context;
            ASSERT_EQ(seen.entries().size(), list.size()) << context;
            std::size_t pos = 0;
            for (const auto& [key, value] : seen) {
                ASSERT_EQ(key, list[pos].first) << context << ", position " << pos;
                ASSERT_EQ(value, list[pos].second) << context << ", position " << pos;
                ASSERT_EQ(seen.entryAt(pos).first, key) << context << ", position " << pos;
                ASSERT_EQ(seen.entries()[pos].first, key) << context << ", position " << pos;
                ASSERT_EQ(seen.find(key), pos) << context << ", key " << key;
                ++pos;
            }
            for (const std::string& key : removed) {
                ASSERT_FALSE(seen.contains(key)) << context << ", removed key " << key;
            }
        }
    }
}

