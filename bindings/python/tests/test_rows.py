"""Every row keeps to its table's columns: an edit that would break that is
refused at once and leaves the document as it was."""

import pytest

import vesk

TEXT = """staff [
  name role
  Ann owner
  Bo oncall
]
limits [
  key rps burst
  full 10 20
]
"""

# (case, edit, exception, words of the message; None: the edit is taken,
# and the expected text of the edited table follows)
CASES = [
    ("set unknown cell", lambda r: r["staff"][1].__setitem__("email", "x"), KeyError,
     "row 1 of table 'staff' has no column 'email' (its columns: name, role)"),
    ("set unknown cell, keyed", lambda r: r["limits"]["full"].__setitem__("c", "3"), KeyError,
     "row 'full' of table 'limits' has no column 'c'"),
    ("delete a cell", lambda r: r["staff"][1].__delitem__("role"), ValueError,
     "row 1 of table 'staff' must keep its cell 'role': every row carries every column"),
    ("delete a cell, keyed", lambda r: r["limits"]["full"].pop("burst"), ValueError,
     "row 'full' of table 'limits' must keep its cell 'burst'"),
    ("clear a row", lambda r: r["staff"][0].clear(), ValueError, "row 0 of table 'staff' must keep"),
    ("append missing a column", lambda r: r["staff"].append({"name": "Cy"}), ValueError,
     "row 2 of table 'staff' lacks column 'role'"),
    ("append with an extra column", lambda r: r["staff"].append({"name": "Cy", "role": "x", "email": "e"}),
     ValueError, "row 2 of table 'staff' has no column 'email'"),
    ("set a row missing a column", lambda r: r["staff"].__setitem__(0, {"role": "x"}), ValueError,
     "row 0 of table 'staff' lacks column 'name'"),
    ("append a Row missing a column", lambda r: r["staff"].append(r._document.new_row({"name": "Cy"})),
     ValueError, "row 2 of table 'staff' lacks column 'role'"),
    ("keyed new row missing a column", lambda r: r["limits"].__setitem__("partial", {"rps": "1"}), ValueError,
     "row 'partial' of table 'limits' lacks column 'burst'"),
    ("keyed row with an extra column", lambda r: r["limits"].set_row("full", {"rps": 1, "burst": 2, "x": 3}),
     ValueError, "row 'full' of table 'limits' has no column 'x'"),
    ("fill appends", lambda r: r["staff"].append({"name": "Cy"}, fill=""), None,
     'staff [\n name role\n Ann owner\n Bo oncall\n Cy ""\n]'),
    ("fill sets a keyed row", lambda r: r["limits"].set_row("partial", {"rps": "1"}, fill=""), None,
     'limits [\n key rps burst\n full 10 20\n partial 1 ""\n]'),
    ("add a column to a table with rows", lambda r: r["staff"].add_column("email"), ValueError,
     "row 0 of table 'staff' would lack the new column 'email'"),
    ("add a column to a keyed table with rows", lambda r: r["limits"].add_column("x"), ValueError,
     "row 'full' of table 'limits' would lack the new column 'x'"),
    ("fill adds a column", lambda r: r["limits"].add_column("x", fill=0), None,
     "limits [\n key rps burst x\n full 10 20 0\n]"),
    ("setting a known cell", lambda r: r["staff"][0].__setitem__("role", "lead"), None,
     "staff [\n name role\n Ann lead\n Bo oncall\n]"),
]


@pytest.mark.parametrize("case, edit, error, words", CASES, ids=[c[0] for c in CASES])
def test_rows_keep_to_their_table(case, edit, error, words):
    doc = vesk.Document.parse(TEXT)
    before = doc.dump(indent=" ")
    if error is None:
        edit(doc.root)
        assert words in doc.dump(indent=" ")
        return
    with pytest.raises(error) as caught:
        edit(doc.root)
    assert words in str(caught.value)
    assert doc.dump(indent=" ") == before


def test_a_table_without_columns_takes_the_first_rows_and_a_free_row_takes_any_cell():
    doc = vesk.Document()
    row = doc.new_row({"a": "1"})
    row["b"] = "2"
    del row["a"]
    doc.root["t"] = table = doc.new_table(rows=[row])
    assert table.columns == ["b"]
    doc.root["k"] = keyed = doc.new_keyed_table()
    keyed["r"] = {"x": "1"}
    assert keyed.columns == ["x"]
    # The Row object added now keeps to its table; an unnamed table says so.
    with pytest.raises(KeyError, match="row 0 of the table has no column 'c'"):
        row["c"] = "3"
    assert doc.dump(indent=" ") == "t [\n b\n 2\n]\n\nk [\n key x\n r 1\n]\n"
