// Conversions between the core model and the node store.
#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "reference/conversions.h"
#include "support/value_builders.h"
#include "reference/serializer.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// Builds core values and node stores by hand, runs them through import and export, and compares
// the slots, handles, texts and comments that come out. Several tests start from sampleDocument
// and use its handle numbers as literals, so the order of its values matters. The helpers that
// list a child take a flag for linking it, which lets a test set up a container that names a node
// without owning it. The last test imports an exported document and compares the two stores slot
// by slot.
const std::string kDash = "\xE2\x80\x94";

// a "x" / b {c y, d [p q]} / t table / k keyed table / e "z", with comments
// and header comments throughout.
Block sampleDocument() {
    // The order of the put calls fixes the handles an import gives, and tests use them as
    // literals: 2 for a, 8 for t, 10 for its second row, 11 for k, 13 for u2. A value added in
    // front of one of these shifts it.
    Block root;
    put(root, "a", str("x", "ca"));
    Block b;
    put(b, "c", str("y"));
    Array d;
    d.headerComment = "hd";
    d.append(str("p", "cp"));
    d.append(str("q"));
    put(b, "d", VeskValue(std::move(d)));
    put(root, "b", commented(VeskValue(std::move(b)), "cb"));
    // The fields are age, name while the first row below lists name, age. The two orders must
    // differ, or the column check after an import could not tell which of them the columns follow.
    Table t({"age", "name"});
    t.headerComment = "ht";
    t.append(row({{"name", "Bob"}, {"age", "30"}}, "r1"));
    t.append(row({{"age", "41"}, {"name", "Al"}}));
    put(root, "t", VeskValue(std::move(t)));
    KeyedTable k;
    k.headerComment = "hk";
    k.rows["u1"] = row({{"name", "Ann"}});
    k.rows["u2"] = row({{"name", "Bo"}}, "r2");
    put(root, "k", VeskValue(std::move(k)));
    put(root, "e", str("z"));
    return root;
}

std::vector<std::string> keysOf(const Entries& m) {
    std::vector<std::string> keys;
    for (const auto& e : m) keys.emplace_back(e.first.view());
    return keys;
}
std::vector<vesk_node> handlesOf(const Entries& m) {
    std::vector<vesk_node> hs;
    for (const auto& e : m) hs.push_back(e.second);
    return hs;
}
std::vector<std::string> namesIn(const Columns& columns) {
    return {columns.begin(), columns.end()};
}
std::vector<vesk_node> itemsIn(const Items& items) { return {items.begin(), items.end()}; }
std::vector<std::pair<std::string, std::string>> cellsIn(const Cells& m) {
    std::vector<std::pair<std::string, std::string>> cells;
    for (const auto& [column, text] : m) cells.emplace_back(column.view(), text.view());
    return cells;
}

// Walks both stores handle by handle, so it demands equal numbering and not just equal content.
// The slot counts must match before the loop, because handles counted in one store fetch slots
// from the other. A failed ASSERT leaves this helper only; the calling test goes on.
void expectSameStore(const NodeStore& a, const NodeStore& b) {
    ASSERT_EQ(a.slotCount(), b.slotCount());
    EXPECT_EQ(a.root(), b.root());
    for (vesk_node h = 1; h < a.slotCount(); ++h) {
        const NodeSlot& x = *a.slotAt(h);
        const NodeSlot& y = *b.slotAt(h);
        SCOPED_TRACE("handle " + std::to_string(h));
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.parent, y.parent);
        EXPECT_EQ(a.comment(h), b.comment(h));
        EXPECT_EQ(x.text(), y.text());
        ASSERT_EQ(entriesOf(x) != nullptr, entriesOf(y) != nullptr);
        if (entriesOf(x)) {
            EXPECT_EQ(keysOf(*entriesOf(x)), keysOf(*entriesOf(y)));
            EXPECT_EQ(handlesOf(*entriesOf(x)), handlesOf(*entriesOf(y)));
        }
        if (itemsOf(x)) {
            EXPECT_EQ(itemsIn(*itemsOf(x)), itemsIn(*itemsOf(y)));
        }
        if (headerCommentOf(x)) {
            EXPECT_EQ(*headerCommentOf(x), *headerCommentOf(y));
        }
        if (columnsOf(x)) {
            EXPECT_EQ(namesIn(*columnsOf(x)), namesIn(*columnsOf(y)));
        }
        if (cellsOf(x)) {
            EXPECT_EQ(cellsIn(*cellsOf(x)), cellsIn(*cellsOf(y)));
        }
    }
}

// Runs the callable and returns the text of the std::invalid_argument it throws. Another exception
// type passes through and fails the test. Without a throw the marker text comes back, which equals
// no expected message and so shows up as an ordinary mismatch.
template <class F>
std::string invalidArgumentMessage(F&& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "<no invalid_argument>";
}

// Lists `child` under `key` in block `parent`; links it only when asked, so
// that tests can plant handles the block does not own.
void listEntry(NodeStore& store, vesk_node parent, const std::string& key, vesk_node child, bool link) {
    entriesOf(*store.slotAt(parent))->insertNew(Text::copy(key), child);
    if (link) store.link(parent, child);
}
// Serves arrays and tables, since a table keeps its rows as items. Keyed-table rows sit under keys
// and go through listEntry instead.
void listItem(NodeStore& store, vesk_node parent, vesk_node child, bool link) {
    itemsOf(*store.slotAt(parent))->push_back(child);
    if (link) store.link(parent, child);
}

// The node comes back unattached: a container owns it only after the caller has listed and linked
// it.
vesk_node stringNode(NodeStore& store, const std::string& text, const std::string& comment = {}) {
    const vesk_node h = store.allocNode(VESK_KIND_STRING);
    store.slotAt(h)->text() = Text::copy(text);
    store.setComment(h, Text::copy(comment));
    return h;
}

vesk_node rowNode(NodeStore& store, std::initializer_list<std::pair<std::string, std::string>> cells,
                  const std::string& comment = {}) {
    const vesk_node h = store.allocNode(VESK_KIND_ROW);
    for (const auto& [column, text] : cells) cellsOf(*store.slotAt(h))->insertNew(Text::copy(column), Text::copy(text));
    store.setComment(h, Text::copy(comment));
    return h;
}

}  // namespace

TEST(Conversions, ImportNumbersHandlesInDocumentOrder) {
    NodeStore store;
    // Earlier contents, free slots included, are all dropped.
    const vesk_node old = stringNode(store, "old");
    stringNode(store, "old2");
    store.releaseNode(old);
    importDocument(store, sampleDocument());

    EXPECT_EQ(store.slotCount(), 15u);
    EXPECT_TRUE((store.freeCount() == 0));
    EXPECT_EQ(store.root(), 1u);
    EXPECT_EQ(keysOf(*entriesOf(*store.slotAt(1))), (std::vector<std::string>{"a", "b", "t", "k", "e"}));
    // The gaps are subtrees: b is 3 and its descendants take 4 to 7, so t follows at 8; its two
    // rows take 9 and 10, which puts k at 11.
    EXPECT_EQ(handlesOf(*entriesOf(*store.slotAt(1))), (std::vector<vesk_node>{2, 3, 8, 11, 14}));

    struct Node {
        vesk_node h;
        unsigned kind;
        vesk_node parent;
        const char* text;
        const char* comment;
    };
    // Parent 0 marks the root. The array and both tables show an empty comment here although the
    // sample gives them header comments, because those are kept apart from the node's own comment
    // and checked further down.
    const Node nodes[] = {
        {1, VESK_KIND_BLOCK, 0, "", ""},       {2, VESK_KIND_STRING, 1, "x", "ca"},
        {3, VESK_KIND_BLOCK, 1, "", "cb"},     {4, VESK_KIND_STRING, 3, "y", ""},
        {5, VESK_KIND_ARRAY, 3, "", ""},       {6, VESK_KIND_STRING, 5, "p", "cp"},
        {7, VESK_KIND_STRING, 5, "q", ""},     {8, VESK_KIND_TABLE, 1, "", ""},
        {9, VESK_KIND_ROW, 8, "", "r1"},       {10, VESK_KIND_ROW, 8, "", ""},
        {11, VESK_KIND_KEYED_TABLE, 1, "", ""}, {12, VESK_KIND_ROW, 11, "", ""},
        {13, VESK_KIND_ROW, 11, "", "r2"},     {14, VESK_KIND_STRING, 1, "z", ""},
    };
    for (const Node& n : nodes) {
        const NodeSlot& s = *store.slotAt(n.h);
        EXPECT_EQ(s.kind, n.kind) << n.h;
        EXPECT_EQ(s.parent, n.parent) << n.h;
        EXPECT_EQ(s.text(), n.text) << n.h;
        EXPECT_EQ(store.comment(n.h), n.comment) << n.h;
    }
    EXPECT_EQ(keysOf(*entriesOf(*store.slotAt(3))), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(itemsIn(*itemsOf(*store.slotAt(5))), (std::vector<vesk_node>{6, 7}));
    EXPECT_EQ(*headerCommentOf(*store.slotAt(5)), "hd");
    // Columns come from the first row in its order, not from the sorted fields.
    EXPECT_EQ(namesIn(*columnsOf(*store.slotAt(8))), (std::vector<std::string>{"name", "age"}));
    EXPECT_EQ(*headerCommentOf(*store.slotAt(8)), "ht");
    EXPECT_EQ(itemsIn(*itemsOf(*store.slotAt(8))), (std::vector<vesk_node>{9, 10}));
    EXPECT_EQ(cellsIn(*cellsOf(*store.slotAt(10))),
              (std::vector<std::pair<std::string, std::string>>{{"age", "41"}, {"name", "Al"}}));
    EXPECT_EQ(namesIn(*columnsOf(*store.slotAt(11))), (std::vector<std::string>{"name"}));
    EXPECT_EQ(*headerCommentOf(*store.slotAt(11)), "hk");
    EXPECT_EQ(keysOf(*entriesOf(*store.slotAt(11))), (std::vector<std::string>{"u1", "u2"}));
    const Cells& u2 = *cellsOf(*store.slotAt(13));
    EXPECT_EQ(u2.valueAt(u2.find("name")), "Bo");
}

TEST(Conversions, RowlessTablesHaveNoColumns) {
    Block root;
    // The declared fields a and b do not survive the import: columns are taken from the first row,
    // and there is none.
    put(root, "t", VeskValue(Table({"a", "b"})));
    put(root, "k", VeskValue(KeyedTable{}));
    NodeStore store;
    importDocument(store, root);
    EXPECT_TRUE(columnsOf(*store.slotAt(2))->empty());
    EXPECT_TRUE(columnsOf(*store.slotAt(3))->empty());
    const Block out = exportDocument(store);
    EXPECT_TRUE(out.at("t")->asTable().fields().empty());
    EXPECT_TRUE(out.at("k")->asKeyedTable().rows.empty());
}

TEST(Conversions, ImportValueAddsAnUnattachedNodeReusingFreeSlots) {
    NodeStore store;
    // The root is 1 in a new store, so this node gets 2. Once released, that slot is the one the
    // imported block must take, which leaves 3 and 4 for its two entries.
    const vesk_node freed = stringNode(store, "gone");
    store.releaseNode(freed);
    Block b;
    put(b, "x", str("1"));
    b["missing"];  // an empty slot imports as an empty string
    const vesk_node h = importValue(store, commented(VeskValue(std::move(b)), "c"));
    EXPECT_EQ(h, freed);
    const NodeSlot& s = *store.slotAt(h);
    EXPECT_EQ(s.kind, VESK_KIND_BLOCK);
    EXPECT_EQ(s.parent, 0u);
    EXPECT_EQ(store.comment(h), "c");
    EXPECT_EQ(handlesOf(*entriesOf(s)), (std::vector<vesk_node>{3, 4}));
    EXPECT_EQ(store.slotAt(3)->parent, h);
    EXPECT_EQ(store.slotAt(4)->kind, VESK_KIND_STRING);
    EXPECT_EQ(store.slotAt(4)->text(), "");
}

TEST(Conversions, ExportRaisesTableAppendFailures) {
    struct Case {
        const char* name;
        void (*edit)(Cells& secondRow);
        std::string message;
    };
    // In the last case the row holds age and nom, so nom is unknown and name is missing at once;
    // the message must name the unknown field.
    const Case cases[] = {
        {"missing column", [](Cells& r) { r.erase(r.find("age")); },
         "Table::append " + kDash + " missing required field 'age'"},
        {"extra column", [](Cells& r) { r.insertNew(Text::copy("extra"), Text::copy("1")); },
         "Table::append " + kDash + " unknown field 'extra'"},
        {"renamed column, unknown reported first", [](Cells& r) {
             r.erase(r.find("name"));
             r.insertNew(Text::copy("nom"), Text::copy("x"));
         },
         "Table::append " + kDash + " unknown field 'nom'"},
    };
    for (const Case& c : cases) {
        NodeStore store;
        importDocument(store, sampleDocument());
        // Handle 10 is the table's second row. The columns came from the first row, handle 9, so
        // editing these cells alone makes the row disagree with its table.
        c.edit(*cellsOf(*store.slotAt(10)));
        EXPECT_EQ(invalidArgumentMessage([&] { exportDocument(store); }), c.message) << c.name;
        EXPECT_EQ(invalidArgumentMessage([&] { exportValue(store, 8); }), c.message) << c.name;
        EXPECT_EQ(exportValue(store, 2).asString(), "x") << c.name;  // elsewhere export still works
    }
}

TEST(Conversions, KeyedTableRowsAreNotCheckedAgainstColumns) {
    NodeStore store;
    importDocument(store, sampleDocument());
    // The columns hold only name, so this cell matches none of them. In a plain table the same
    // edit makes the export throw.
    cellsOf(*store.slotAt(13))->insertNew(Text::copy("extra"), Text::copy("1"));
    const VeskValue k = exportValue(store, 11);
    const Row& u2 = k.asKeyedTable().rows.at("u2");
    EXPECT_EQ(u2.values.at("extra"), "1");
    EXPECT_EQ(u2.comment, "r2");
    EXPECT_EQ(k.asKeyedTable().headerComment, "hk");
}

TEST(Conversions, MisplacedRowExportsAsEmptyStringWithItsComment) {
    NodeStore store;
    const vesk_node root = store.root();
    // A row linked to a block is owned, so it is the kind of the node and not a missing link that
    // turns it into an empty string.
    listEntry(store, root, "r", rowNode(store, {{"a", "1"}}, "rc"), true);
    const vesk_node arr = store.allocNode(VESK_KIND_ARRAY);
    listEntry(store, root, "arr", arr, true);
    listItem(store, arr, rowNode(store, {{"a", "2"}}, "ic"), true);

    const Block out = exportDocument(store);
    EXPECT_EQ(out.at("r")->asString(), "");
    EXPECT_EQ(out.at("r")->comment, "rc");
    const VeskValue& item = *out.at("arr")->asArray().items.at(0);
    EXPECT_EQ(item.asString(), "");
    EXPECT_EQ(item.comment, "ic");
    EXPECT_EQ(Serializer::serializeEntries(out, 0, "\t"), "# rc\nr \"\"\n\narr [\n\t# ic\n\t\"\"\n]\n");
}

TEST(Conversions, OnlyOwnedChildrenAreExported) {
    NodeStore store;
    const vesk_node root = store.root();
    const vesk_node other = store.allocNode(VESK_KIND_BLOCK);  // never attached
    const vesk_node foreign = stringNode(store, "foreign", "fc");
    // This node has a parent, but not the root, so listing it under the root later must not count
    // as ownership.
    listEntry(store, other, "f", foreign, true);
    const vesk_node stale = stringNode(store, "stale");
    store.releaseNode(stale);
    const vesk_node reused = stringNode(store, "reused");  // takes the stale slot, unattached
    ASSERT_EQ(reused, stale);
    const vesk_node freed = stringNode(store, "freed");  // released below, after the last allocation
    // Five ways of not being owned, in order: linked to another block, live but unattached,
    // released, no handle at all, and beyond the end of the store.
    const vesk_node bad[] = {foreign, stale, freed, 0, 9999};

    listEntry(store, root, "own", stringNode(store, "mine", "oc"), true);
    for (std::size_t i = 0; i < std::size(bad); ++i) listEntry(store, root, "bad" + std::to_string(i), bad[i], false);
    const vesk_node arr = store.allocNode(VESK_KIND_ARRAY);
    listEntry(store, root, "arr", arr, true);
    for (vesk_node h : bad) listItem(store, arr, h, false);

    // otherRow is a proper row with a parent of its own, so only the ownership check can keep it
    // out of the tables below.
    const vesk_node otherTable = store.allocNode(VESK_KIND_TABLE);
    const vesk_node otherRow = rowNode(store, {{"a", "x"}});
    listItem(store, otherTable, otherRow, true);
    const vesk_node table = store.allocNode(VESK_KIND_TABLE);
    // The hand-built table needs its column, or the append during export would refuse the owned
    // row for its unknown field a.
    columnsOf(*store.slotAt(table))->push_back(Text::copy("a"));
    listEntry(store, root, "t", table, true);
    listItem(store, table, rowNode(store, {{"a", "1"}}), true);
    // Owned this time, but of the wrong kind: a table must skip it, where an array would export
    // its text.
    listItem(store, table, stringNode(store, "not a row"), true);
    listItem(store, table, otherRow, false);
    for (vesk_node h : bad) listItem(store, table, h, false);
    const vesk_node keyed = store.allocNode(VESK_KIND_KEYED_TABLE);
    listEntry(store, root, "k", keyed, true);
    listEntry(store, keyed, "own", rowNode(store, {{"a", "1"}}), true);
    listEntry(store, keyed, "str", stringNode(store, "not a row"), true);
    listEntry(store, keyed, "foreign", otherRow, false);
    for (std::size_t i = 0; i < std::size(bad); ++i) listEntry(store, keyed, "bad" + std::to_string(i), bad[i], false);
    // Nothing may be allocated between this and the export, as the new node would take the slot
    // and turn the released handle into a live one.
    store.releaseNode(freed);

    const Block out = exportDocument(store);
    EXPECT_EQ(out.at("own")->asString(), "mine");
    EXPECT_EQ(out.at("own")->comment, "oc");
    // A block keeps the key of a handle it does not own. The comment must be empty as well, or the
    // fc of the foreign node would show through.
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        const VeskValue& v = *out.at("bad" + std::to_string(i));
        EXPECT_EQ(v.asString(), "") << i;
        EXPECT_EQ(v.comment, "") << i;
    }
    const Array& a = out.at("arr")->asArray();
    ASSERT_EQ(a.items.size(), std::size(bad));
    for (const auto& item : a.items) {
        EXPECT_EQ(item->asString(), "");
        EXPECT_EQ(item->comment, "");
    }
    // Eight handles were listed: the owned row, the string, otherRow and the five bad ones. Rows
    // are dropped rather than replaced, so one is left.
    ASSERT_EQ(out.at("t")->asTable().rows.size(), 1u);
    EXPECT_EQ(out.at("t")->asTable().rows[0].values.at("a"), "1");
    const KeyedTable& k = out.at("k")->asKeyedTable();
    ASSERT_EQ(k.rows.size(), 1u);
    EXPECT_TRUE(k.rows.contains("own"));
}

TEST(Conversions, ExportValueOfInvalidHandles) {
    NodeStore store;
    const vesk_node freed = stringNode(store, "x", "c");
    store.releaseNode(freed);
    for (vesk_node h : {vesk_node{0}, freed, vesk_node{9999}}) {
        const VeskValue v = exportValue(store, h);
        EXPECT_EQ(v.asString(), "") << h;
        EXPECT_EQ(v.comment, "") << h;
    }
    // Allocated after the loop, because this node may take the released slot and make that handle
    // valid again.
    const vesk_node r = rowNode(store, {{"a", "1"}}, "rc");
    const VeskValue row = exportValue(store, r);
    EXPECT_EQ(row.asString(), "");
    EXPECT_EQ(row.comment, "rc");
}

TEST(Conversions, ExportThenImportReproducesTheStore) {
    NodeStore first;
    importDocument(first, sampleDocument());
    const Block exported = exportDocument(first);
    NodeStore second;
    importDocument(second, exported);
    expectSameStore(first, second);
    EXPECT_EQ(Serializer::serializeEntries(exported, 0, "\t"),
              Serializer::serializeEntries(exportDocument(second), 0, "\t"));
    // The core table reports its fields sorted, while the store's columns stay name, age. The
    // second import recovers that order from the cells of the first row.
    EXPECT_EQ(exported.at("t")->asTable().fields(), (std::vector<std::string>{"age", "name"}));
}
