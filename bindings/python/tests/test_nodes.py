"""Node objects: containers as mappings and sequences, building documents,
the exception of every refused edit, and repr()."""

import pytest

import vesk

TEXT = """name svc
upstream {
  primary db1
}
features [
  audit
  tracing
]
staff [
  name role
  Ann owner
  Bo oncall
]
quotas [
  key reads
  free 100
]
"""


@pytest.fixture
def doc():
    return vesk.Document.parse(TEXT)


def test_setting_text_keeps_the_comment_and_containers_are_replaced(doc):
    root = doc.root
    root.node("name").comment = "the name"
    root["name"] = "svc 2"
    assert root.node("name").comment == "the name"
    root["upstream"] = "none"
    root["features"][0] = {"inner": "x"}
    root["features"][1] = "traced"
    assert doc.dump(indent=" ").startswith('# the name\nname "svc 2"\nupstream none\n\nfeatures [\n {\n  inner x\n }\n traced\n]\n')


def test_building_nested_values():
    doc = vesk.Document()
    root = doc.root
    root["service"] = {"name": "svc", "hosts": ["a", ["b", {"c": "d"}]]}
    root["staff"] = doc.new_table(["name", "role"], [{"name": "Ann", "role": "owner"}])
    root["staff"].append(doc.new_row({"name": "Bo", "role": "oncall"}))
    root["staff"].header_comment = "who"
    root["staff"][1].comment = "this week"
    root["quotas"] = doc.new_keyed_table(["reads"], {"free": {"reads": "100"}})
    root["quotas"]["pro"] = {"reads": "1000"}
    root["list"] = doc.new_array(["x"])
    root["list"].append("y")
    root["empty"] = doc.new_block()
    assert doc.dump(indent=" ") == (
        "service {\n name svc\n\n hosts [\n  a\n  [\n   b\n   {\n    c d\n   }\n  ]\n ]\n}\n\n"
        "staff [\n # who\n name role\n Ann owner\n # this week\n Bo oncall\n]\n\n"
        "quotas [\n key reads\n free 100\n pro 1000\n]\n\nlist [\n x\n y\n]\n\nempty {\n}\n")


def test_empty_values_are_kept():
    doc = vesk.Document()
    root = doc.root
    root["text"] = ""
    root["list"] = []
    root["block"] = {}
    root["nested"] = {"text": "", "list": [], "block": {}, "items": ["", [], {}]}
    root["staff"] = doc.new_table(["name", "role"], [{"name": "", "role": ""}])
    root["quotas"] = doc.new_keyed_table(["reads"], {"": {"reads": ""}})
    expected = (
        'text ""\n\nlist []\n\nblock {\n}\n\n'
        'nested {\n text ""\n\n list []\n\n block {\n }\n\n items [\n  ""\n  []\n  {\n  }\n ]\n}\n\n'
        'staff [\n name role\n "" ""\n]\n\nquotas [\n key reads\n "" ""\n]\n')
    assert doc.dump(indent=" ") == expected
    again = vesk.Document.parse(expected)
    assert again.dump(indent=" ") == expected
    assert again.root["text"] == ""
    assert len(again.root["list"]) == 0 and len(again.root["block"]) == 0
    assert again.root["staff"][0]["role"] == ""
    assert again.root["quotas"][""]["reads"] == ""


def test_deep_nesting_builds_without_recursion():
    value = "leaf"
    for _ in range(5000):
        value = [value]
    doc = vesk.Document()
    doc.root["deep"] = value
    assert doc.dump(indent="").count("[") == 5000


def test_mapping_and_sequence_protocols(doc):
    root = doc.root
    assert len(root) == 5 and "staff" in root and "absent" not in root
    assert root.get("absent") is None
    features = root["features"]
    assert features[-1] == "tracing" and list(reversed(features)) == ["tracing", "audit"]
    features.append("audit 2")
    del features[0]
    assert features[:] == ["tracing", "audit 2"]
    staff = root["staff"]
    assert [row["name"] for row in staff] == ["Ann", "Bo"]
    staff[0] = {"name": "Cy", "role": "owner"}
    del staff[-1]
    row = staff[0]
    row["role"] = "boss"
    assert dict(row) == {"name": "Cy", "role": "boss"}
    quotas = root["quotas"]
    quotas["pro"] = {"reads": "1000"}
    del quotas["free"]
    assert list(quotas) == ["pro"] and quotas["pro"]["reads"] == "1000"
    del root["upstream"]
    assert list(root) == ["name", "features", "staff", "quotas"]
    free = doc.new_row({"name": "Di"})
    free["extra"] = ""
    assert free["extra"] == ""
    del free["extra"]
    assert free == {"name": "Di"}


def _raises(exc, fn):
    with pytest.raises(exc):
        fn()


@pytest.mark.parametrize("name, exc, edit", [
    ("block get", KeyError, lambda r: r["absent"]),
    ("block node", KeyError, lambda r: r.node("absent")),
    ("block del", KeyError, lambda r: r.__delitem__("absent")),
    ("keyed get", KeyError, lambda r: r["quotas"]["team"]),
    ("keyed del", KeyError, lambda r: r["quotas"].__delitem__("team")),
    ("row get", KeyError, lambda r: r["staff"][0]["phone"]),
    ("row del", KeyError, lambda r: r["staff"][0].__delitem__("phone")),
    ("array get", IndexError, lambda r: r["features"][2]),
    ("array negative", IndexError, lambda r: r["features"][-3]),
    ("array set", IndexError, lambda r: r["features"].__setitem__(2, "x")),
    ("array del", IndexError, lambda r: r["features"].__delitem__(5)),
    ("table get", IndexError, lambda r: r["staff"][2]),
    ("table set", IndexError, lambda r: r["staff"].__setitem__(2, {"name": "x"})),
    ("table del", IndexError, lambda r: r["staff"].__delitem__(-3)),
    ("index type", TypeError, lambda r: r["features"]["0"]),
    ("value type", TypeError, lambda r: r.__setitem__("n", None)),
    ("value object", TypeError, lambda r: r["features"].append(object())),
    ("key type", TypeError, lambda r: r[5]),
    ("row type", TypeError, lambda r: r["staff"].append("Ann owner")),
    ("cell type", TypeError, lambda r: r["staff"][0].__setitem__("name", None)),
    ("attached twice", ValueError, lambda r: r["features"].append(r["upstream"])),
    ("root attached", ValueError, lambda r: r.__setitem__("me", r)),
    ("into itself", ValueError, lambda r: r["upstream"].__setitem__("me", r["upstream"])),
    ("attached row", ValueError, lambda r: r["quotas"].__setitem__("x", r["staff"][0])),
    ("string as row", TypeError, lambda r: r["staff"].append(r.node("name"))),
])
def test_refused_edits_raise_and_change_nothing(doc, name, exc, edit):
    before = doc.dump()
    _raises(exc, lambda: edit(doc.root))
    assert doc.dump() == before


def test_a_released_node_reads_as_nothing(doc):
    upstream = doc.root["upstream"]
    del doc.root["upstream"]
    assert upstream.kind is None
    with pytest.raises(TypeError):
        upstream["primary"] = "db9"


@pytest.mark.parametrize("get, text", [
    (lambda r: r.node("name"), "<vesk.String %d 'order service'>"),
    (lambda r: r.node("notes"), "<vesk.String %d 'line one\\nline \"two\"\\ttabbed'>"),
    (lambda r: r, "<vesk.Block %d len=8>"),
    (lambda r: r["upstream"], "<vesk.Block %d len=3>"),
    (lambda r: r["features"], "<vesk.Array %d len=3>"),
    (lambda r: r["staff"], "<vesk.Table %d len=3>"),
    (lambda r: r["staff"][0], "<vesk.Row %d len=3>"),
    (lambda r: r["quotas"], "<vesk.KeyedTable %d len=2>"),
], ids=["string", "escaped string", "root", "block", "array", "table", "row", "keyed table"])
def test_repr_names_kind_handle_and_content(service, get, text):
    node = get(service.root)
    assert repr(node) == text % node._handle


def test_repr_shortens_long_strings_and_tells_unusable_nodes():
    doc = vesk.Document()
    doc.root["long"] = "x" * 100
    doc.root["b"] = {}
    long, block = doc.root.node("long"), doc.root["b"]
    assert repr(long) == "<vesk.String %d '%s'...>" % (long._handle, "x" * 40)
    assert repr(doc) == "<vesk.Document 2 keys>"
    del doc.root["b"]
    assert repr(block) == "<vesk.Block %d released>" % block._handle
    doc.root["s"] = "now here"  # takes the released slot
    assert repr(block) == "<vesk.Block %d now string, 'now here'>" % block._handle
    assert repr(vesk.Document.parse("a 1\n")) == "<vesk.Document 1 key>"
    doc.order()
    assert repr(long) == "<vesk.String %d (from before Document.order())>" % long._handle
    doc.close()
    assert repr(doc) == "<vesk.Document closed>"
    assert repr(long) == "<vesk.String %d (document closed)>" % long._handle
