"""Document: parsing, loading, writing, saving, ordering and its failures."""

import os
import stat

import pytest

import vesk
from vesk._errors import check
from vesk._native import lib


def test_service_edits_write_back_as_the_c_interface_does(service_path, edited_text):
    doc = vesk.Document.load(service_path)
    root = doc.root
    root["port"] = "8081"
    root.node("region").comment = "Moved with the balancer."
    root["features"][1] = "rate limits v2"
    root["staff"][1]["phone"] = "+1 555 0199"
    assert doc.dump(indent="    ") == edited_text
    # The written text reads back to the same document.
    assert vesk.Document.parse(edited_text).dump(indent="    ") == edited_text


def test_service_reads_as_python_values(service_path):
    root = vesk.Document.load(service_path).root
    assert list(root) == ["name", "port", "region", "upstream", "features", "staff", "quotas", "notes"]
    assert root["name"] == "order service"
    assert root["notes"] == 'line one\nline "two"\ttabbed'
    assert dict(root["upstream"]["pool"]) == {"size": "16", "timeout": "2.5 s"}
    assert root["features"][:] == ["audit", "rate limits", "tracing"]
    assert root["features"].node(0).comment == "switched on in March"
    staff = root["staff"]
    assert staff.columns == ["name", "role", "phone"]
    assert staff.header_comment == "who to call"
    assert [dict(row) for row in staff][2] == {"name": "Chloé", "role": "backup", "phone": "+33 1 23 45 67 89"}
    assert staff[-2].comment == "on call this week"
    quotas = root["quotas"]
    assert quotas.columns == ["reads", "writes"]
    assert {key: row["writes"] for key, row in quotas.items()} == {"free": "10", "pro": "1000"}
    assert root.node("upstream").kind == "block"


def test_text_and_bytes_parse_alike_and_bytes_survive():
    raw = b'k "caf\xc3\xa9 \xff"\n'
    doc = vesk.Document.parse(raw)
    value = doc.root["k"]
    assert value == "café \udcff"
    assert vesk.Document.parse(raw.decode("utf-8", "surrogateescape")).root["k"] == value
    assert doc.dump().encode("utf-8", "surrogateescape") == raw
    doc.root["nul"] = "a\0b"
    assert doc.root["nul"] == "a\0b"
    assert vesk.Document.parse(doc.dump()).root["nul"] == "a\0b"


@pytest.mark.parametrize("text, code_name, line, column, offset, message", [
    ("a 1\nb {\n", "UnexpectedEOF", 3, 1, 8, "conf.vesk:3:1: error: expected '}', got end of file\n"),
    ("a 1\n  a 2\n", "DuplicateKey", 2, 3, 6, "conf.vesk:2:3: error: duplicate key 'a'\n    a 2\n    ^"),
    ("t [\n  x y\n  1\n]\n", "RaggedRow", 3, 3, 12, None),
    ('s "\\q"\n', "InvalidEscape", 1, 3, 2, None),
    (b"a {\0}\n", "ContentAfterBrace", 1, 4, 3,
     "conf.vesk:1:4: error: unexpected content \u2014 must be on new line\n  a {\0}\n     ^"),
    ("k\n", "UnexpectedToken", 1, 2, 1, None),
], ids=["open block", "duplicate key", "ragged row", "bad escape", "NUL after brace", "missing value"])
def test_parse_errors_carry_their_position(text, code_name, line, column, offset, message):
    with pytest.raises(vesk.ParseError) as caught:
        vesk.Document.parse(text, name="conf.vesk")
    e = caught.value
    assert isinstance(e, ValueError)
    assert (e.code_name, e.line, e.column, e.offset) == (code_name, line, column, offset)
    assert str(e) == e.message
    assert e.message.startswith("conf.vesk:%d:%d: error: " % (line, column))
    if message is not None:
        assert e.message == message


def test_load_failures(tmp_path):
    with pytest.raises(FileNotFoundError):
        vesk.Document.load(tmp_path / "missing.vesk")
    bad = tmp_path / "bad.vesk"
    bad.write_bytes(b"a [\n  b {\n")
    with pytest.raises(vesk.ParseError) as caught:
        vesk.Document.load(bad)
    assert caught.value.code_name == "NestedBlock"
    assert str(caught.value).startswith(str(bad) + ":2:")


def _ragged(doc):
    """A table whose row lacks column b, made through the C interface, as
    the binding refuses to make one."""
    doc.root["t"] = table = doc.new_table(["a", "b"], [{"a": "1", "b": "2"}])
    check(lib.vesk_row_remove(doc._ptr, table[0]._handle, b"b", 1))
    return table


def test_writing_a_row_that_disagrees_with_its_table_raises():
    doc = vesk.Document()
    table = _ragged(doc)
    with pytest.raises(ValueError, match="^exception: "):
        doc.dump()
    with pytest.raises(ValueError, match="^exception: "):
        table.dump()
    table[0]["b"] = "2"
    assert doc.dump(indent=" ") == "t [\n a b\n 1 2\n]\n"


def test_order_rebuilds_and_old_nodes_stop_working():
    doc = vesk.Document.parse("b {\n  z 1\n  y 2\n}\nc 3\na 4\n")
    b = doc.root["b"]
    doc.order()
    assert doc.dump(indent=" ") == "a 4\nc 3\n\nb {\n y 2\n z 1\n}\n"
    with pytest.raises(ValueError, match="Document.order"):
        b["y"]
    doc.order({"c": 2, "b": 1})
    assert list(doc.root) == ["c", "b", "a"]
    b = doc.root["b"]
    b.order({"y": 1})
    assert list(b) == ["z", "y"]
    b.order()
    assert list(b) == ["y", "z"]


def test_closed_documents_and_foreign_nodes_are_refused():
    with vesk.Document.parse("k v\n") as doc:
        root = doc.root
        assert root["k"] == "v"
    with pytest.raises(ValueError, match="closed"):
        root["k"]
    doc.close()

    one, other = vesk.Document(), vesk.Document()
    with pytest.raises(ValueError, match="another document"):
        one.root["x"] = other.new_block()
    with pytest.raises(ValueError, match="another document"):
        one.new_table(["a"], [other.new_row({"a": "1"})])


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


@pytest.mark.skipif(os.name != "posix", reason="permission bits")
def test_save_writes_atomically_with_the_permission_bits(tmp_path):
    doc = vesk.Document.parse("a 1\nb {\n  c 2\n}\n")
    new = tmp_path / "new.vesk"
    doc.save(new)
    assert new.read_bytes() == b"a 1\n\nb {\n\tc 2\n}\n"
    assert stat.S_IMODE(new.stat().st_mode) == 0o666 & ~_umask()

    old = tmp_path / "old.vesk"
    old.write_bytes(b"old 1\n")
    old.chmod(0o640)
    doc.save(str(old), indent="  ")
    assert old.read_bytes() == b"a 1\n\nb {\n  c 2\n}\n"
    assert stat.S_IMODE(old.stat().st_mode) == 0o640
    assert vesk.Document.load(old).dump(indent="  ") == doc.dump(indent="  ")

    # A link is followed: its target gets the text, the link stays.
    link = tmp_path / "link.vesk"
    link.symlink_to(old.name)
    vesk.Document.parse("linked yes\n").save(link)
    assert link.is_symlink() and old.read_bytes() == b"linked yes\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.vesk", "new.vesk", "old.vesk"]


def _fail_fsync(monkeypatch, doc):
    def fsync(fd):
        raise OSError(5, "disk gone")
    monkeypatch.setattr(os, "fsync", fsync)


def _fail_replace(monkeypatch, doc):
    def replace(src, dst):
        raise PermissionError(13, "refused")
    monkeypatch.setattr(os, "replace", replace)


def _ragged_row(monkeypatch, doc):
    _ragged(doc)


def _interrupted_write(monkeypatch, doc):
    real_fdopen = os.fdopen

    class Interrupted:
        def __init__(self, fd, mode):
            self.file = real_fdopen(fd, mode)

        def __enter__(self):
            return self

        def __exit__(self, *exc):
            self.file.close()

        def write(self, data):
            self.file.write(data[:3])
            raise KeyboardInterrupt

    monkeypatch.setattr(os, "fdopen", Interrupted)


@pytest.mark.parametrize("name, breaks, exc", [
    ("fsync fails", _fail_fsync, OSError),
    ("rename fails", _fail_replace, PermissionError),
    ("dump fails", _ragged_row, ValueError),
    ("interrupted", _interrupted_write, KeyboardInterrupt),
])
def test_a_failed_save_leaves_the_file_and_no_temporary(tmp_path, monkeypatch, name, breaks, exc):
    target = tmp_path / "conf.vesk"
    target.write_bytes(b"old 1\n")
    doc = vesk.Document.parse("new 2\n")
    breaks(monkeypatch, doc)
    with pytest.raises(exc):
        doc.save(target)
    monkeypatch.undo()
    assert target.read_bytes() == b"old 1\n"
    assert [p.name for p in tmp_path.iterdir()] == ["conf.vesk"]


def test_save_into_a_missing_folder_or_over_a_folder_fails_cleanly(tmp_path):
    doc = vesk.Document.parse("a 1\n")
    with pytest.raises(FileNotFoundError):
        doc.save(tmp_path / "missing" / "conf.vesk")
    (tmp_path / "dir").mkdir()
    with pytest.raises(OSError):
        doc.save(tmp_path / "dir")
    assert [p.name for p in tmp_path.iterdir()] == ["dir"]
    assert list((tmp_path / "dir").iterdir()) == []
