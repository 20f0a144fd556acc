"""Plain Python values: numbers and bools stored as text."""

import pytest

import vesk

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
