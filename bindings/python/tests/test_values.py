"""Plain Python values: numbers and bools stored as text, to_python() of
every kind, and equality of containers with plain values."""

import json

import pytest

import vesk

SERVICE = {
    "name": "order service",
    "port": "8080",
    "region": "eu-west",
    "upstream": {
        "primary": "db1.internal",
        "fallback": "db2.internal",
        "pool": {"size": "16", "timeout": "2.5 s"},
    },
    "features": ["audit", "rate limits", "tracing"],
    "staff": [
        {"name": "Ann", "role": "owner", "phone": "+1 555 0100"},
        {"name": "Bo", "role": "oncall", "phone": "+1 555 0101"},
        {"name": "Chloé", "role": "backup", "phone": "+33 1 23 45 67 89"},
    ],
    "quotas": {"free": {"reads": "100", "writes": "10"}, "pro": {"reads": "10000", "writes": "1000"}},
    "notes": 'line one\nline "two"\ttabbed',
}


# Each way of storing a value: (name, store the value, read back the text).
STORES = [
    ("block entry", lambda d, v: d.root.__setitem__("k", v), lambda d: d.root["k"]),
    ("block entry over a string", lambda d, v: d.root.__setitem__("s", v), lambda d: d.root["s"]),
    ("array item", lambda d, v: d.root["list"].__setitem__(0, v), lambda d: d.root["list"][0]),
    ("array append", lambda d, v: d.root["list"].append(v), lambda d: d.root["list"][-1]),
    ("row cell", lambda d, v: d.root["t"][0].__setitem__("a", v), lambda d: d.root["t"][0]["a"]),
    ("string value", lambda d, v: setattr(d.root.node("s"), "value", v), lambda d: d.root["s"]),
    ("new string", lambda d, v: d.root.__setitem__("n", d.new_string(v)), lambda d: d.root["n"]),
    ("dict", lambda d, v: d.root.__setitem__("b", {"x": v}), lambda d: d.root["b"]["x"]),
    ("nested list", lambda d, v: d.root.__setitem__("l", [[v]]), lambda d: d.root["l"][0][0]),
    ("new block", lambda d, v: d.root.__setitem__("b", d.new_block({"x": v})), lambda d: d.root["b"]["x"]),
    ("new array", lambda d, v: d.root.__setitem__("l", d.new_array([v])), lambda d: d.root["l"][0]),
    ("table row", lambda d, v: d.root["t"].append({"a": v, "b": "x"}), lambda d: d.root["t"][-1]["a"]),
    ("new table", lambda d, v: d.root.__setitem__("t2", d.new_table(["a", "b"], [{"a": v, "b": "x"}])),
     lambda d: d.root["t2"][0]["a"]),
    ("keyed table row", lambda d, v: d.root["q"].__setitem__("r", {"a": v}), lambda d: d.root["q"]["r"]["a"]),
    ("new keyed table", lambda d, v: d.root.__setitem__("q2", d.new_keyed_table(["a"], {"r": {"a": v}})),
     lambda d: d.root["q2"]["r"]["a"]),
    ("new row", lambda d, v: d.root["t"].append(d.new_row({"a": v, "b": "x"})), lambda d: d.root["t"][-1]["a"]),
]
VALUES = [(5, "5"), (-12, "-12"), (2.5, "2.5"), (1e100, "1e+100"), (0.1, "0.1"), (True, "true"),
          (False, "false"), ("text", "text"), (b"bytes", "bytes")]


def _store_doc():
    return vesk.Document.parse("s old\nlist [\n  x\n]\nt [\n  a b\n  1 2\n]\nq [\n  key a\n  k 1\n]\n")


@pytest.mark.parametrize("name, store, read", STORES, ids=[s[0] for s in STORES])
def test_numbers_and_bools_are_stored_as_their_text(name, store, read):
    for value, text in VALUES:
        doc = _store_doc()
        store(doc, value)
        assert read(doc) == text, value
        # The text is what the document holds, not a Python-side conversion.
        assert read(vesk.Document.parse(doc.dump())) == text, value
    doc = _store_doc()
    before = doc.dump()
    for refused in (None, object(), 1j):
        with pytest.raises(TypeError):
            store(doc, refused)
    assert doc.dump() == before


def test_a_number_set_over_a_string_keeps_its_comment(service):
    service.root["port"] = 8081
    assert service.root.node("port").comment == "Raised once the new balancer was in."
    assert service.root["port"] == "8081"


def test_to_python_of_a_document_and_of_each_kind(service):
    assert service.to_python() == SERVICE
    assert list(service.to_python()) == list(SERVICE)
    assert list(service.to_python()["upstream"]) == ["primary", "fallback", "pool"]
    root = service.root
    for key, node, plain in [
        ("block", root["upstream"], SERVICE["upstream"]),
        ("array", root["features"], SERVICE["features"]),
        ("table", root["staff"], SERVICE["staff"]),
        ("keyed table", root["quotas"], SERVICE["quotas"]),
        ("row", root["staff"][1], SERVICE["staff"][1]),
        ("keyed row", root["quotas"]["pro"], SERVICE["quotas"]["pro"]),
        ("string", root.node("notes"), SERVICE["notes"]),
    ]:
        got = node.to_python()
        assert got == plain and type(got) is type(plain), key
    assert type(root.node("notes").to_python()) is str


def test_to_python_gives_fresh_values_and_empty_containers():
    doc = vesk.Document.parse('a []\nb {\n}\ns ""\nt [\n  x y\n]\nk [\n  key v\n]\n')
    plain = doc.to_python()
    assert plain == {"a": [], "b": {}, "s": "", "t": [], "k": {}}
    plain["a"].append("changed")
    assert doc.root["a"].to_python() == []


def test_to_python_of_a_released_node_is_none():
    doc = vesk.Document.parse("b {\n}\n")
    block = doc.root["b"]
    del doc.root["b"]
    assert block.to_python() is None


@pytest.mark.parametrize("shape", ["lists", "blocks"])
def test_to_python_and_equality_of_deep_nesting(shape):
    depth = 6000
    value = "leaf"
    for _ in range(depth):
        value = [value] if shape == "lists" else {"k": value}
    doc = vesk.Document()
    doc.root["deep"] = value
    plain = doc.root["deep"].to_python()
    for _ in range(depth - 1):
        plain = plain[0] if shape == "lists" else plain["k"]
    assert plain == (["leaf"] if shape == "lists" else {"k": "leaf"})
    # Deeper than Python's own == can compare nested lists or dicts.
    assert doc.root["deep"] == value


def test_json_dumps_a_document(service):
    text = json.dumps(service.to_python(), ensure_ascii=False)
    assert json.loads(text) == SERVICE
    assert '"staff": [{"name": "Ann", "role": "owner", "phone": "+1 555 0100"}' in text


@pytest.mark.parametrize("path, plain, equal", [
    (("upstream",), SERVICE["upstream"], True),
    (("upstream",), dict(reversed(list(SERVICE["upstream"].items()))), True),
    (("upstream",), {**SERVICE["upstream"], "extra": "x"}, False),
    (("upstream",), {**SERVICE["upstream"], "primary": "db9"}, False),
    (("upstream",), {"primary": "db1.internal", "fallback": "db2.internal", "pool": ["16", "2.5 s"]}, False),
    (("features",), ["audit", "rate limits", "tracing"], True),
    (("features",), ("audit", "rate limits", "tracing"), True),
    (("features",), ["audit", "rate limits"], False),
    (("features",), ["tracing", "rate limits", "audit"], False),
    (("features",), {"audit": "x"}, False),
    (("staff",), SERVICE["staff"], True),
    (("staff",), tuple(SERVICE["staff"]), True),
    (("staff",), SERVICE["staff"][:2], False),
    (("staff", 0), {"name": "Ann", "role": "owner", "phone": "+1 555 0100"}, True),
    (("staff", 0), {"name": "Ann", "role": "owner"}, False),
    (("quotas",), SERVICE["quotas"], True),
    (("quotas",), {"free": SERVICE["quotas"]["free"]}, False),
    (("quotas", "pro"), {"reads": "10000", "writes": "1000"}, True),
    (("quotas", "pro"), {"reads": 10000, "writes": 1000}, False),
])
def test_containers_equal_plain_values_of_the_same_content(service, path, plain, equal):
    node = service.root
    for step in path:
        node = node[step]
    assert (node == plain) is equal
    assert (plain == node) is equal
    assert (node != plain) is not equal


def test_node_objects_compare_by_identity_and_containers_are_unhashable(service):
    root = service.root
    features = root["features"]
    assert features == root["features"] and not features != root["features"]
    other = vesk.Document.parse("features [\n  audit\n  \"rate limits\"\n  tracing\n]\n").root["features"]
    # Same content, other node: plain values compare by content, nodes by identity.
    assert other == features.to_python() and other != features
    # A node object inside a plain value compares itself with the content.
    assert root == {**SERVICE, "features": other}
    assert root != {**SERVICE, "features": root["staff"]}
    for container in (root, features, root["staff"], root["staff"][0], root["quotas"]):
        with pytest.raises(TypeError, match="unhashable"):
            hash(container)
    name = root.node("name")
    assert hash(name) == hash(root.node("name")) and name == root.node("name")
    assert {name: 1}[root.node("name")] == 1
    assert name != "order service"
    assert features.index("tracing") == 2 and "audit" in features
