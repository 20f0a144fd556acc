// Node references of vesk.hpp: typed access, range-for over every container,
// setters' statuses as exceptions, and views of texts with NULs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk.hpp"

namespace {

// Written as the library writes it, so that an unchanged document dumps
// back to this very text.
const char *const kText = R"(# top
name "order service"

upstream {
  primary db1
  fallback db2
}

features [
  # first
  audit
  "rate limits"
]

staff [
  # who
  name role
  Ann owner
  Bo oncall
]

quotas [
  key reads writes
  free 100 10
  pro 10000 1000
]
)";

} // namespace

TEST(HppNodes, KindsAndTypedAccess) {
    vesk::document doc = vesk::document::parse(kText);
    vesk::block root = doc.root();
    struct Case {
        const char *key;
        vesk::kind kind;
    };
    // A key that is not there gives an empty reference of kind none, which tests false, instead of
    // an exception.
    for (const Case &c : {Case{"name", vesk::kind::string}, Case{"upstream", vesk::kind::block},
                          Case{"features", vesk::kind::array}, Case{"staff", vesk::kind::table},
                          Case{"quotas", vesk::kind::keyed_table}, Case{"absent", vesk::kind::none}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(root.find(c.key).kind(), c.kind);
        EXPECT_EQ(bool(root.find(c.key)), c.kind != vesk::kind::none);
    }
    EXPECT_TRUE(root.find("name").is<vesk::string>());
    EXPECT_FALSE(root.find("name").is<vesk::block>());
    try {
        // as() checks the kind as it converts. An empty reference is refused likewise, so a lookup
        // can go straight into as() without a separate check for a missing key.
        root.find("name").as<vesk::array>();
        ADD_FAILURE() << "a string taken as an array";
    } catch (const vesk::status_error &e) {
        EXPECT_EQ(e.status(), VESK_WRONG_KIND);
    }
    EXPECT_THROW(root.find("absent").as<vesk::string>(), vesk::status_error);
    EXPECT_EQ(root.get("name"), "order service");
    // A key holding a block also reads as "", so get() cannot tell it from a missing key or an
    // empty text; contains() shows whether the key is there.
    EXPECT_EQ(root.get("upstream"), "");
    EXPECT_TRUE(root.contains("upstream"));
    EXPECT_FALSE(root.contains("downstream"));
    EXPECT_EQ(root.find("name").comment(), "top");
    EXPECT_EQ(root.find("features").as<vesk::array>()[0].comment(), "first");
    // A comment in front of the column line belongs to the table, not to its first row, whereas
    // one before an array's first item belongs to that item.
    EXPECT_EQ(root.find("staff").as<vesk::table>().header_comment(), "who");
}

TEST(HppNodes, RangeForVisitsEveryContainerInOrder) {
    vesk::document doc = vesk::document::parse(kText);
    vesk::block root = doc.root();

    std::vector<std::string> keys;
    for (vesk::entry e : root) keys.emplace_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "upstream", "features", "staff", "quotas"}));

    std::vector<std::string> upstream;
    for (auto [key, value] : root.find("upstream").as<vesk::block>())
        upstream.push_back(std::string(key) + "=" + std::string(value.as<vesk::string>().value()));
    EXPECT_EQ(upstream, (std::vector<std::string>{"primary=db1", "fallback=db2"}));

    std::vector<std::string> items;
    for (vesk::node item : root.find("features").as<vesk::array>())
        items.emplace_back(item.as<vesk::string>().value());
    EXPECT_EQ(items, (std::vector<std::string>{"audit", "rate limits"}));

    vesk::table staff = root.find("staff").as<vesk::table>();
    ASSERT_EQ(staff.columns(), 2u);
    EXPECT_EQ(staff.column(1), "role");
    std::vector<std::string> cells;
    // The column line is no row, so the visit starts at the line below it, and the cells of each
    // row come in column order.
    for (vesk::row r : staff)
        for (vesk::cell c : r) cells.push_back(std::string(c.name) + ":" + std::string(c.value));
    EXPECT_EQ(cells, (std::vector<std::string>{"name:Ann", "role:owner", "name:Bo", "role:oncall"}));

    vesk::keyed_table quotas = root.find("quotas").as<vesk::keyed_table>();
    // The text lists `key reads writes`, but the leading `key` stands for the row keys and is not
    // counted, so there are 2 columns and column 0 is `reads`.
    EXPECT_EQ(quotas.columns(), 2u);
    EXPECT_EQ(quotas.column(0), "reads");
    std::vector<std::string> rows;
    for (auto [key, r] : quotas) rows.push_back(std::string(key) + ":" + std::string(r.get("writes")));
    EXPECT_EQ(rows, (std::vector<std::string>{"free:10", "pro:1000"}));
    EXPECT_EQ(quotas.find("pro").get("reads"), "10000");
    EXPECT_FALSE(quotas.find("team"));
}

TEST(HppNodes, RefusedSettersThrowTheirStatus) {
    vesk::document doc = vesk::document::parse(kText);
    vesk::block root = doc.root();
    vesk::array features = root.find("features").as<vesk::array>();
    vesk::table staff = root.find("staff").as<vesk::table>();
    vesk::keyed_table quotas = root.find("quotas").as<vesk::keyed_table>();
    vesk::node upstream = root.find("upstream");
    vesk::document other;

    // Turns a thrown status into a value so that the refusals fit in one table. VESK_OK means
    // nothing was thrown, so a call that is accepted fails its case.
    auto statusOf = [](auto &&call) -> vesk_status {
        try {
            call();
        } catch (const vesk::status_error &e) {
            return e.status();
        }
        return VESK_OK;
    };
    struct Case {
        const char *name;
        vesk_status status;
        vesk_status expected;
    };
    // The calls run while this array is filled, on one shared document, before the first check.
    // `features` and `staff` hold two entries each, so index 2 is the first past the end. Some
    // calls make strings that end up unattached; these stay out of the dump, which has to equal
    // kText.
    const Case cases[] = {
        {"array erase past the end", statusOf([&] { features.erase(2); }), VESK_OUT_OF_RANGE},
        {"array set past the end", statusOf([&] { features.set(5, doc.new_string("x")); }), VESK_OUT_OF_RANGE},
        {"table erase past the end", statusOf([&] { staff.erase(2); }), VESK_OUT_OF_RANGE},
        {"attached node attached again", statusOf([&] { features.push(upstream); }), VESK_INVALID},
        {"root attached", statusOf([&] { features.push(root); }), VESK_INVALID},
        {"block into itself", statusOf([&] { upstream.as<vesk::block>().set("me", upstream); }), VESK_INVALID},
        {"string where a row goes", statusOf([&] { staff.push(vesk::row(doc.get(), doc.new_string("x").handle())); }),
         VESK_WRONG_KIND},
        {"keyed row from a table", statusOf([&] { quotas.set("team", staff[0]); }), VESK_INVALID},
        {"comment of handle 0", statusOf([&] { vesk::node().set_comment("x"); }), VESK_INVALID},
        {"node of another document", statusOf([&] { root.set("x", other.new_block()); }), VESK_INVALID},
        {"row of another document", statusOf([&] { staff.push(other.new_row()); }), VESK_INVALID},
        {"set text of a block", statusOf([&] { vesk::string(doc.get(), upstream.handle()).set("x"); }),
         VESK_WRONG_KIND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, c.expected);
    }
    // Nothing above changed the document.
    EXPECT_EQ(doc.dump("  "), kText);

    // Erasing by key reports an absent key by returning false, while erasing by index throws past
    // the end. `phone` is no column of the table and gives false too.
    EXPECT_FALSE(root.erase("absent"));
    EXPECT_FALSE(quotas.erase("team"));
    EXPECT_FALSE(staff[0].erase("phone"));
    EXPECT_TRUE(root.erase("upstream"));
    EXPECT_TRUE(quotas.erase("free"));
    // The comment `first` goes with the erased item. Erasing the first row next leaves `who` in
    // place, as that belongs to the column line.
    features.erase(0);
    staff.erase(0);
    EXPECT_EQ(doc.dump("  "), "# top\nname \"order service\"\n\nfeatures [\n  \"rate limits\"\n]\n\n"
                              "staff [\n  # who\n  name role\n  Bo oncall\n]\n\n"
                              "quotas [\n  key reads writes\n  pro 10000 1000\n]\n");
}

TEST(HppNodes, BuildsADocumentFromConstructors) {
    vesk::document doc;
    vesk::block root = doc.root();
    root.set("name", "svc");
    root.set("name", "svc 2"); // in place: the comment stays
    // Set between two assignments of the same key: the dump has to show the last text under this
    // comment.
    root.find("name").set_comment("the name");
    root.set("name", "svc 3");

    vesk::block limits = doc.new_block();
    limits.set("cpu", "2");
    root.set("limits", limits);

    vesk::array hosts = doc.new_array();
    hosts.push("alpha");
    hosts.push(doc.new_string("beta"));
    hosts.set_header_comment("hosts");
    root.set("hosts", hosts);

    vesk::table staff = doc.new_table();
    // Columns come first: once a table has rows, add_column throws.
    staff.add_column("name");
    staff.add_column("role");
    vesk::row ann = doc.new_row({{"name", "Ann"}, {"role", "owner"}});
    // The row is still free-standing here; its comment goes with it into the table.
    ann.set_comment("boss");
    staff.push(ann);
    staff.push(doc.new_row({{"name", "Bo"}, {"role", "x"}}));
    staff.set(1, doc.new_row({{"name", "Cy"}, {"role", "oncall"}}));
    root.set("staff", staff);

    vesk::keyed_table quotas = doc.new_keyed_table();
    quotas.add_column("reads");
    quotas.set("free", doc.new_row({{"reads", "100"}}));
    root.set("quotas", quotas);

    // A text value replaces a container under the same key.
    root.set("limits", "none");

    // `limits` keeps its second place though its value went from a block to a text. Blank lines
    // stand before the containers, so none separates `name` and `limits`.
    EXPECT_EQ(doc.dump("  "), "# the name\nname \"svc 3\"\nlimits none\n\nhosts [\n  # hosts\n  alpha\n  beta\n]\n\n"
                              "staff [\n  name role\n  # boss\n  Ann owner\n  Cy oncall\n]\n\n"
                              "quotas [\n  key reads\n  free 100\n]\n");
}

TEST(HppNodes, EmptyValuesCellsAndKeysAreKept) {
    vesk::document doc;
    vesk::block root = doc.root();
    root.set("text", "");
    root.set("list", doc.new_array());
    root.set("block", doc.new_block());
    vesk::array items = doc.new_array();
    // An empty text, array and block inside an array each need a written form of their own, or the
    // item would be lost on reading back.
    items.push("");
    items.push(doc.new_array());
    items.push(doc.new_block());
    root.set("items", items);
    vesk::table staff = doc.new_table();
    staff.add_column("name");
    staff.add_column("role");
    staff.push(doc.new_row({{"name", "Ann"}, {"role", ""}}));
    // A row of empty cells is written as a pair of quotes per column; without them its line would
    // be blank.
    staff.push(doc.new_row({{"name", ""}, {"role", ""}}));
    root.set("staff", staff);
    vesk::keyed_table quotas = doc.new_keyed_table();
    quotas.add_column("reads");
    quotas.set("", doc.new_row({{"reads", ""}}));
    root.set("quotas", quotas);

    // An empty array is written on one line as `[]`, an empty block with its braces on two.
    const std::string expected = "text \"\"\n\nlist []\n\nblock {\n}\n\nitems [\n \"\"\n []\n {\n }\n]\n\n"
                                 "staff [\n name role\n Ann \"\"\n \"\" \"\"\n]\n\n"
                                 "quotas [\n key reads\n \"\" \"\"\n]\n";
    EXPECT_EQ(doc.dump(" "), expected);
    EXPECT_EQ(vesk::document::parse(expected).dump(" "), expected);
}

TEST(HppNodes, ViewsKeepEmbeddedNulsAndEveryByte) {
    vesk::document doc;
    // The length is passed because a string made from the plain literal would stop at the NUL and
    // leave the key as `k`.
    const std::string key("k\0ey", 4);
    const std::string value("a\0b\xff", 4);
    doc.root().set(key, value);
    EXPECT_EQ(doc.root().get(key), value);
    // Keys are compared over their full length: `k` is the part before the NUL and must not find
    // the longer key.
    EXPECT_EQ(doc.root().get(std::string_view("k")), "");
    vesk::entry e = *doc.root().begin();
    EXPECT_EQ(e.key, key);
    // The bytes must survive being written and parsed as well, including the NUL and 0xFF, which
    // is not valid UTF-8.
    vesk::document again = vesk::document::parse(doc.dump());
    EXPECT_EQ(again.root().get(key), value);
}
