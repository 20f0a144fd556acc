// The core value model of the reference: its map, values, tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reference/value.h"
#include "support/small_stack.h"

using namespace vesk;

namespace {

// Holds the core value model to its contracts without a store or a parser: lookup, kind checks,
// row acceptance, moves and the teardown of deep nests. Failures are compared by exact message,
// caught through messageOf, so rewording an exception breaks tests here. Table::append gets the
// closest look: it either stores a row or throws with both the table and the row left as they
// were.
const std::string kDash = "\xE2\x80\x94";

// Catches anything derived from std::exception, so a match proves the text and not the type; where
// the type matters, tests use EXPECT_THROW. The marker stands for a call that did not throw.
template <class F>
std::string messageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no exception>";
}

}  // namespace

TEST(ReferenceMap, AtReportsMissingKey) {
    Map<std::string> m;
    m["x"] = "1";
    EXPECT_EQ(messageOf([&] { m.at(""); }), "OrderedMap::at " + kDash + " key not found: ");
    EXPECT_EQ(messageOf([&] { m.at("y z"); }), "OrderedMap::at " + kDash + " key not found: y z");
    // Keys are case-sensitive: x is present, X is not.
    EXPECT_THROW(m.at("X"), std::out_of_range);
}

TEST(VeskValue, AccessorsReportTheWrongKind) {
    VeskValue s(std::string("x"));
    VeskValue t(Table({"a"}));
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"asBlock on string", [&] { s.asBlock(); }, "VeskValue::asBlock() " + kDash + " value is not a block"},
        {"asArray on table", [&] { t.asArray(); }, "VeskValue::asArray() " + kDash + " value is not an array"},
        {"asString on table", [&] { t.asString(); }, "VeskValue::asString() " + kDash + " value is not a string"},
        {"asTable on string", [&] { s.asTable(); }, "VeskValue::asTable() " + kDash + " value is not a table"},
        {"asKeyedTable on string", [&] { s.asKeyedTable(); },
         "VeskValue::asKeyedTable() " + kDash + " value is not a keyed table"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf(c.call), c.message) << c.name;
    }
    EXPECT_EQ(s.asString(), "x");
    EXPECT_EQ(t.kind(), 3u);
}

TEST(VeskValue, MovingCarriesTheComment) {
    VeskValue v(std::string("x"));
    // A comment is set on the value before that value is moved into its container, so a move that
    // took only the contents would lose note or outer.
    v.comment = "note";
    Array a;
    a.append(std::move(v));
    Block b;
    VeskValue w(std::move(a));
    w.comment = "outer";
    b.insertNew("k", std::make_unique<VeskValue>(std::move(w)));
    const VeskValue& stored = *b.at("k");
    EXPECT_EQ(stored.comment, "outer");
    EXPECT_EQ(stored.asArray().items.at(0)->comment, "note");
    EXPECT_EQ(stored.asArray().items.at(0)->asString(), "x");
}

TEST(Table, AppendChecksFields) {
    // Unknown names are reported before missing ones, and of several missing names the smallest is
    // reported: with fields b, a and an empty row that is a, although b was listed first.
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        std::vector<std::string> row;
        std::string message;  // empty: accepted
    } cases[] = {
        {"same order", {"age", "name"}, {"age", "name"}, ""},
        {"other order", {"age", "name"}, {"name", "age"}, ""},
        {"unknown", {"age", "name"}, {"name", "extra", "age"}, "Table::append " + kDash + " unknown field 'extra'"},
        {"missing", {"age", "name"}, {"name"}, "Table::append " + kDash + " missing required field 'age'"},
        {"smallest missing", {"a", "b", "c"}, {"b"}, "Table::append " + kDash + " missing required field 'a'"},
        {"unknown before missing", {"a", "b"}, {"z"}, "Table::append " + kDash + " unknown field 'z'"},
        {"no fields, empty row", {}, {}, ""},
        {"fields, empty row", {"b", "a"}, {}, "Table::append " + kDash + " missing required field 'a'"},
    };
    for (const auto& c : cases) {
        Table t(c.fields);
        Row r;
        for (const auto& f : c.row) r.values[f] = "v";
        EXPECT_EQ(messageOf([&] { t.append(std::move(r)); }), c.message.empty() ? "<no exception>" : c.message)
            << c.name;
        EXPECT_EQ(t.rows.size(), c.message.empty() ? 1u : 0u) << c.name;
    }
}

TEST(Table, RefusedRowLeavesTableUnchanged) {
    // The repeated name is merged and the fields come out sorted.
    Table t({"name", "age", "name"});
    EXPECT_EQ(t.fields(), (std::vector<std::string>{"age", "name"}));
    Row bad;
    bad.values["name"] = "Al";
    // std::move is only a cast, so the row keeps its cell as long as append throws before taking
    // anything out of it.
    EXPECT_THROW(t.append(std::move(bad)), std::invalid_argument);
    EXPECT_EQ(bad.values.size(), 1u);  // the row is untouched too
    Row good;
    good.values["age"] = "3";
    good.values["name"] = "Bo";
    t.append(std::move(good));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].values.at("name"), "Bo");
}

TEST(KeyedTable, SubscriptReplacesInPlace) {
    KeyedTable k;
    k.rows["u1"].comment = "first";
    k.rows["u2"].comment = "second";
    Row replacement;
    replacement.comment = "again";
    // Assigning to a key that exists must replace the row where it stands, so u1 stays at index 0
    // and the size at 2.
    k.rows["u1"] = std::move(replacement);
    EXPECT_EQ(k.rows.entryAt(0).first, "u1");
    EXPECT_EQ(k.rows.entryAt(0).second.comment, "again");
    EXPECT_EQ(k.rows.size(), 2u);
}

TEST(DeepValues, MillionLevelsDestroyOnSmallStack) {
    // Blocks and arrays hold their children in different containers, so both are nested and torn
    // down.
    for (bool arrays : {false, true}) {
        test::runOnStack(test::kWindowsStack, [arrays] {
            VeskValue top(std::string("leaf"));
            for (std::size_t i = 0; i < test::kDeepLevels; ++i) {
                if (arrays) {
                    // The value is wrapped from the inside out in a loop, so building the nest
                    // needs no recursion.
                    Array a;
                    a.append(std::move(top));
                    top = VeskValue(std::move(a));
                } else {
                    Block b;
                    b.insertNew("k", std::make_unique<VeskValue>(std::move(top)));
                    top = VeskValue(std::move(b));
                }
            }
            // Destroyed here; a recursive teardown would overflow the stack.
        });
    }
}
