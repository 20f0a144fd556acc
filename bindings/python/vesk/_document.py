"""Document: owns one vesk_doc, parses, writes, saves, orders, and makes
nodes."""

from __future__ import annotations

import collections.abc
import ctypes
import os
import typing
from typing import Any, Callable, Dict, Iterable, Mapping, Optional, Tuple, Union

from . import _native as n
from . import _nodes, _tables
from ._errors import check, raise_from_record
from ._native import SCALARS, Error, Scalar, Text, decode, encode, encode_value, lib, take
from ._nodes import Array, Block, Node, String, Value, _weights
from ._tables import KeyedTable, Row, RowValue, Table

# A file's path, as open() takes it.
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

# The node class of each kind; a released node (kind 0) is a plain Node.
_CLASSES = {
    n.KIND_STRING: String, n.KIND_BLOCK: Block, n.KIND_ARRAY: Array, n.KIND_TABLE: Table,
    n.KIND_KEYED_TABLE: KeyedTable, n.KIND_ROW: Row,
}


class Document:
    """A vesk document. Document() is empty; parse() and load() read one.

    The document is freed by close(), at the end of a `with` block, or when
    the last reference to it (its own or a node object's) goes.
    """

    def __init__(self) -> None:
        self._take(lib.vesk_doc_new())
        if not self._ptr:
            raise MemoryError("vesk: out of memory")

    def _take(self, pointer: Optional[int]) -> None:
        self._ptr = pointer
        # Bumped when the document is rebuilt: node objects made before then
        # hold handles that now name other nodes.
        self._generation = 0

    @classmethod
    def parse(cls, text: Text, name: Optional[Text] = None) -> Document:
        """Parses a str (as UTF-8) or bytes; `name` prefixes error messages.
        Raises ParseError, or MemoryError."""
        data = encode(text)
        err = Error()
        pointer = lib.vesk_doc_parse(data, len(data), None if name is None else encode(name), ctypes.byref(err))
        if not pointer:
            raise_from_record(err)
        document = cls.__new__(cls)
        document._take(pointer)
        return document

    @classmethod
    def load(cls, path: Path) -> Document:
        """Parses the file at `path`, named by its path in error messages.
        Raises OSError (FileNotFoundError, ...) as open() does, or ParseError."""
        with open(path, "rb") as f:
            data = f.read()
        return cls.parse(data, name=path if isinstance(path, (str, bytes)) else str(path))

    def save(self, path: Path, indent: Text = "\t") -> None:
        """Writes dump(indent) to the file at `path`, atomically: into a new
        file in the same folder, flushed to disk, given the permission bits
        of the file it replaces (a new file gets those open() would give),
        then renamed over `path`. A symbolic link at `path` is followed, so
        its target is replaced. On any failure (ValueError from dump(),
        OSError) the file at `path` is left as it was and nothing is left
        behind."""
        data = encode(self.dump(indent))
        target = os.path.realpath(os.fsdecode(path))
        folder, name = os.path.split(target)
        try:
            mode: Optional[int] = os.stat(target).st_mode & 0o7777
        except FileNotFoundError:
            mode = None
        temporary, fd = _create_beside(folder, name)
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(data)
                f.flush()
                os.fsync(f.fileno())
            if mode is not None:
                os.chmod(temporary, mode)
            os.replace(temporary, target)
        except BaseException:
            try:
                os.unlink(temporary)
            except OSError:
                pass
            raise
        _sync_folder(folder)

    def close(self) -> None:
        """Frees the document; its node objects stop working. Idempotent."""
        pointer, self._ptr = self._ptr, None
        lib.vesk_doc_free(pointer)

    def __enter__(self) -> Document:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_ptr", None):
            self.close()

    def __repr__(self) -> str:
        if not self._ptr:
            return "<vesk.Document closed>"
        count = lib.vesk_map_len(self._ptr, lib.vesk_doc_root(self._ptr))
        return "<vesk.Document %d key%s>" % (count, "" if count == 1 else "s")

    def _pointer(self, generation: int) -> int:
        if not self._ptr:
            raise ValueError("vesk: the document is closed")
        if generation != self._generation:
            raise ValueError("vesk: node from before Document.order(); read it again from doc.root")
        return self._ptr

    @property
    def root(self) -> Block:
        """The root block."""
        return Block(self, lib.vesk_doc_root(self._pointer(self._generation)))

    def to_python(self) -> Dict[str, Any]:
        """The whole document as plain Python: the root block's dict (see
        Node.to_python), ready for json.dumps()."""
        return self.root.to_python()

    def dump(self, indent: Text = "\t") -> str:
        """The whole document as canonical text, each level indented by
        `indent`. Raises ValueError when a table row disagrees with its
        columns."""
        return self._write(lambda doc, unit, err: lib.vesk_doc_serialize(doc, unit, len(unit), err), indent)

    def _write(self, serialize: Callable[[int, bytes, Any], n.OwnedStr], indent: Text) -> str:
        err = Error()
        data = take(serialize(self._pointer(self._generation), encode(indent), ctypes.byref(err)))
        if data is None:
            raise_from_record(err)
        return decode(data)

    def order(self, weights: Optional[Mapping[Text, float]] = None) -> None:
        """Orders every block: strings before containers, then by key; or by
        weight (a mapping of key to number, heavier first, unlisted keys 0,
        ties by key). The document is rebuilt: node objects taken before
        stop working, and nodes not attached are dropped."""
        doc = self._pointer(self._generation)
        if weights is None:
            lib.vesk_doc_order(doc)
        else:
            lib.vesk_doc_order_weighted(doc, *_weights(weights))
        self._generation += 1

    # Constructors of free-standing nodes, to attach with a setter.

    def new_string(self, text: Scalar) -> String:
        """A string of text, or of a number or bool written as text."""
        data = encode_value(text)
        return String(self, self._made(lib.vesk_new_string(self._pointer(self._generation), data, len(data))))

    def new_block(self, entries: Optional[Mapping[str, Value]] = None) -> Block:
        """A block, filled from a mapping of key to value when given."""
        return typing.cast(Block, self._wrap(self._node_of(dict(entries or {}))))

    def new_array(self, items: Iterable[Value] = ()) -> Array:
        """A list, filled from the items when given."""
        return typing.cast(Array, self._wrap(self._node_of(list(items))))

    def new_table(self, columns: Iterable[Text] = (), rows: Iterable[RowValue] = ()) -> Table:
        """A table with the column names and rows (mappings or Row objects)."""
        table = Table(self, self._made(lib.vesk_new_table(self._pointer(self._generation))))
        for column in columns:
            table.add_column(column)
        for row in rows:
            table.append(row)
        return table

    def new_keyed_table(self, columns: Iterable[Text] = (),
                        rows: Optional[Mapping[str, RowValue]] = None) -> KeyedTable:
        """A keyed table with the column names (without `key`) and rows (a
        mapping of row key to a mapping or Row)."""
        table = KeyedTable(self, self._made(lib.vesk_new_keyed_table(self._pointer(self._generation))))
        for column in columns:
            table.add_column(column)
        for key, row in (rows or {}).items():
            table[key] = row
        return table

    def new_row(self, cells: Optional[Mapping[str, Scalar]] = None) -> Row:
        """A row with the cells of a mapping of column name to cell value."""
        return Row(self, self._row_of(dict(cells or {})))

    # Helpers of the node classes.

    @staticmethod
    def _made(handle: int) -> int:
        if not handle:
            raise MemoryError("vesk: out of memory")
        return handle

    def _wrap(self, handle: int) -> Node:
        return _CLASSES.get(lib.vesk_node_kind(self._pointer(self._generation), handle), Node)(self, handle)

    def _own(self, node: Node) -> int:
        if node._document is not self:
            raise ValueError("vesk: the node belongs to another document")
        node._doc()
        return node._handle

    def _node_of(self, value: Value) -> int:
        """The handle of a value to store: a node object of this document, or
        a new node built from text, a number or a bool (string), a mapping
        (block) or a list or tuple (array). Nesting is built with a work
        stack, not by recursion."""
        doc = self._pointer(self._generation)

        def shallow(item: Any, pending: list) -> int:
            if isinstance(item, Node):
                return self._own(item)
            if isinstance(item, SCALARS):
                data = encode_value(item)
                return self._made(lib.vesk_new_string(doc, data, len(data)))
            if isinstance(item, collections.abc.Mapping):
                handle = self._made(lib.vesk_new_block(doc))
                pending.append((handle, iter(item.items())))
                return handle
            if isinstance(item, (list, tuple)):
                handle = self._made(lib.vesk_new_array(doc))
                pending.append((handle, iter(enumerate(item))))
                return handle
            raise TypeError("vesk: cannot store a " + type(item).__name__)

        pending = []
        top = shallow(value, pending)
        # Fills containers depth first: the newest container is filled
        # before the rest of its parent's items.
        while pending:
            parent, items = pending[-1]
            step = next(items, None)
            if step is None:
                pending.pop()
                continue
            key, item = step
            child = shallow(item, pending)
            if lib.vesk_node_kind(doc, parent) == n.KIND_BLOCK:
                data = encode(key)
                status = lib.vesk_map_set(doc, parent, data, len(data), child)
            else:
                status = lib.vesk_array_push(doc, parent, child)
            check(status)
        return top

    def _row_of(self, row: RowValue) -> int:
        """The handle of a row to store: a Row of this document, or a new row
        from a mapping of column name to cell value."""
        if isinstance(row, Row):
            return self._own(row)
        if not isinstance(row, collections.abc.Mapping):
            raise TypeError("vesk: a row is a Row or a mapping of column to text, not " + type(row).__name__)
        handle = self._made(lib.vesk_new_row(self._pointer(self._generation)))
        made = Row(self, handle)
        for column, value in row.items():
            made[column] = value
        return handle


# Node annotations name Document, which _nodes and _tables cannot import
# (it imports them): given here so that typing.get_type_hints() resolves them.
_nodes.Document = Document  # type: ignore[attr-defined]
_tables.Document = Document  # type: ignore[attr-defined]


def _create_beside(folder: str, name: str) -> Tuple[str, int]:
    """A new file for writing in `folder`, named after `name` and hidden;
    its path and descriptor. Made with mode 0o666 so that the umask gives it
    the bits open() would; O_EXCL with a random part keeps it from taking
    or following another file."""
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_BINARY", 0) | getattr(os, "O_CLOEXEC", 0)
    for _ in range(100):
        path = os.path.join(folder, ".%s.%s.tmp" % (name, os.urandom(4).hex()))
        try:
            return path, os.open(path, flags, 0o666)
        except FileExistsError:
            continue
    raise FileExistsError("vesk: no free temporary name beside " + os.path.join(folder, name))


def _sync_folder(folder: str) -> None:
    """Flushes the folder's entry of the renamed file to disk where the
    system allows opening a folder; best effort, as the file is in place."""
    if not hasattr(os, "O_DIRECTORY"):
        return
    try:
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    except OSError:
        return
    try:
        os.fsync(fd)
    except OSError:
        pass
    finally:
        os.close(fd)
