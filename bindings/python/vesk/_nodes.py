"""Node objects: a document and a handle, typed by the node's kind; here
the base, strings, blocks and lists (tables in _tables).

A node object keeps its document alive and holds no text: every text is
copied out of the library when it is read, so nothing can outlive it.
Reading a string value gives str; a container gives a node object of its
kind. A node object stops working (ValueError) once its document is closed
or reordered as a whole by Document.order(). A node object of a node that
was replaced or removed reads as released (kind None) until a new node takes
its slot, and then names that node, as a handle of the C interface does.

Equality: two node objects are equal when they name the same node of the
same document. A container (block, list, table, keyed table, row) also
equals a plain value of the same content, compared with what to_python()
gives: blocks, keyed tables and rows with mappings, lists and tables with
lists and tuples. Since such a container is mutable and equal to unhashable
values, it is unhashable, like list and dict; strings and released nodes
keep a hash by identity.
"""

from __future__ import annotations

import collections.abc
import ctypes
import typing
from typing import Any, Callable, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union, overload

from . import _native as n
from ._errors import check
from ._native import SCALARS, Scalar, Text, decode, encode, encode_value, lib, view

if typing.TYPE_CHECKING:
    from ._document import Document

# A value to store: a scalar becomes a string, a mapping a block, a list or
# tuple an array, and a node object of the same document is attached.
Value = Union[Scalar, "Node", Mapping[str, Any], Sequence[Any]]

_KIND_NAMES = {
    n.KIND_STRING: "string", n.KIND_BLOCK: "block", n.KIND_ARRAY: "array", n.KIND_TABLE: "table",
    n.KIND_KEYED_TABLE: "keyed_table", n.KIND_ROW: "row",
}

# The length of a container of each kind, as len() gives it.
_LENGTHS = {
    n.KIND_BLOCK: lib.vesk_map_len, n.KIND_ARRAY: lib.vesk_array_len, n.KIND_TABLE: lib.vesk_table_row_count,
    n.KIND_KEYED_TABLE: lib.vesk_keyed_table_row_count, n.KIND_ROW: lib.vesk_row_col_count,
}

# A string's value in repr() is cut after this many characters.
_REPR_TEXT = 40


class Node:
    """Any node: its kind, comment and text form."""

    __slots__ = ("_document", "_handle", "_generation")
    # The kind this class stands for; None for the base.
    _KIND: Optional[int] = None

    def __init__(self, document: Document, handle: int) -> None:
        self._document = document
        self._handle = handle
        self._generation = document._generation

    def _doc(self) -> int:
        """The document pointer, checked to still hold this node's handle."""
        return self._document._pointer(self._generation)

    @property
    def kind(self) -> Optional[str]:
        """The node's kind: "string", "block", "array", "table",
        "keyed_table", "row", or None once released."""
        return _KIND_NAMES.get(lib.vesk_node_kind(self._doc(), self._handle))

    @property
    def comment(self) -> str:
        """The comment on the lines above the node's entry or row, without
        the '#'; "" for none. Settable."""
        return decode(view(lib.vesk_node_comment_get(self._doc(), self._handle)))

    @comment.setter
    def comment(self, text: Text) -> None:
        data = encode(text)
        check(lib.vesk_node_comment_set(self._doc(), self._handle, data, len(data)))

    def dump(self, indent: Text = "\t") -> str:
        """The node's value written alone: no key, comment or final line break."""
        return self._document._write(
            lambda doc, unit, err: lib.vesk_node_serialize(doc, self._handle, unit, len(unit), err), indent)

    def to_python(self) -> Any:
        """The node's value as plain Python: str for a string, dict for a block
        (in order), list for a list, a list of dicts for a table, a dict of
        row key to dict for a keyed table, a dict of column to cell for a
        row; None once released. Any depth of nesting works."""
        return _to_python(self._doc(), self._handle)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Node):
            return NotImplemented
        return other._document is self._document and other._handle == self._handle

    def __hash__(self) -> int:
        return hash((id(self._document), self._handle))

    def __repr__(self) -> str:
        return "<vesk.%s %d%s>" % (type(self).__name__, self._handle, self._describe())

    def _describe(self) -> str:
        """What repr() says after the handle; never raises."""
        document = self._document
        if not document._ptr:
            return " (document closed)"
        if self._generation != document._generation:
            return " (from before Document.order())"
        kind = lib.vesk_node_kind(document._ptr, self._handle)
        if kind == n.KIND_NONE:
            return " released"
        # A node object names its slot: say so when another kind took it.
        now = "" if kind == self._KIND else " now " + _KIND_NAMES[kind] + ","
        if kind == n.KIND_STRING:
            text = decode(view(lib.vesk_string_get(document._ptr, self._handle)))
            shown = repr(text[:_REPR_TEXT]) + ("..." if len(text) > _REPR_TEXT else "")
            return now + " " + shown
        return now + " len=%d" % _LENGTHS[kind](document._ptr, self._handle)


class String(Node):
    """A string node; its text is `value`."""

    __slots__ = ()
    _KIND = n.KIND_STRING

    @property
    def value(self) -> str:
        """The text. Settable to text, a number or a bool (stored as text)."""
        return decode(view(lib.vesk_string_get(self._doc(), self._handle)))

    @value.setter
    def value(self, text: Scalar) -> None:
        data = encode_value(text)
        check(lib.vesk_string_set(self._doc(), self._handle, data, len(data)))

    def to_python(self) -> str:
        """The text, as `value`."""
        return typing.cast(str, _to_python(self._doc(), self._handle))

    def __str__(self) -> str:
        return self.value


class _Container(Node):
    """Blocks, lists, tables, keyed tables and rows: equal to node objects of
    the same node, and to plain values of the same content."""

    __slots__ = ()
    # The plain types a container of this class compares with by content.
    _PLAIN: Tuple[type, ...] = ()

    def __eq__(self, other: object) -> bool:
        if isinstance(other, Node):
            return Node.__eq__(self, other)
        if isinstance(other, self._PLAIN):
            return _equal(self.to_python(), other)
        return NotImplemented

    # Equal to lists and dicts by content, so not hashable (see the module).
    __hash__ = None  # type: ignore[assignment]


class _Sequence(_Container):
    """Arrays, tables and keyed tables: a header comment after the bracket."""

    __slots__ = ()

    @property
    def header_comment(self) -> str:
        """The comment on the line of the opening bracket; "" for none. Settable."""
        return decode(view(lib.vesk_node_header_comment_get(self._doc(), self._handle)))

    @header_comment.setter
    def header_comment(self, text: Text) -> None:
        data = encode(text)
        check(lib.vesk_node_header_comment_set(self._doc(), self._handle, data, len(data)))


class _Tabular(_Sequence):
    """Tables and keyed tables: a node object that knows the table's name,
    its key in the block it was read from, names it in error messages."""

    __slots__ = ("_name",)

    def __init__(self, document: Document, handle: int, name: Optional[str] = None) -> None:
        super().__init__(document, handle)
        self._name = name


def _position(index: int, length: int) -> int:
    """A Python index (negative from the end) as a position, or IndexError."""
    if not isinstance(index, int):
        raise TypeError("indices must be integers, not " + type(index).__name__)
    position = index + length if index < 0 else index
    if not 0 <= position < length:
        raise IndexError("index %d out of range for length %d" % (index, length))
    return position


def _store(container: Node, current: int, value: Value, attach: Callable[[int], int]) -> None:
    """Stores a value where the node `current` stands: text, a number or a
    bool sets the string already there, so that its comment stays; anything
    else becomes a node (Document._node_of) handed to `attach`, which returns
    a status."""
    doc = container._doc()
    if isinstance(value, SCALARS) and lib.vesk_node_kind(doc, current) == n.KIND_STRING:
        text = encode_value(value)
        check(lib.vesk_string_set(doc, current, text, len(text)))
        return
    check(attach(container._document._node_of(value)))


def _check_key(status: int, key: object) -> None:
    """A removal's status: KeyError naming the key when it is absent."""
    if status == n.NOT_FOUND:
        raise KeyError(key)
    check(status)


def _weights(weights: Mapping[Text, float]) -> Tuple[Any, Any, int]:
    """A mapping of key to weight as the C arrays of keys and floats."""
    items = list(weights.items())
    keys = (ctypes.c_char_p * len(items))(*(encode(key) for key, _ in items))
    values = (ctypes.c_float * len(items))(*(float(weight) for _, weight in items))
    return keys, values, len(items)


class Block(_Container, typing.MutableMapping[str, Union[str, Node]]):
    """A block: a mutable mapping of key to value, in the document's order.

    Values read as str for strings and node objects for containers. Setting
    text, a number or a bool sets the string already under the key in place
    (its comment stays); a dict, list or tuple builds a new block or array; a
    node object made by the same document is attached. Equal to a mapping of
    the same content (the order of keys aside, as for dict).
    """

    __slots__ = ()
    _KIND = n.KIND_BLOCK
    _PLAIN = (collections.abc.Mapping,)

    def node(self, key: Text) -> Node:
        """The node under the key (a String for a string); KeyError if absent."""
        data = encode(key)
        handle = lib.vesk_map_get(self._doc(), self._handle, data, len(data))
        if not handle:
            raise KeyError(key)
        node = self._document._wrap(handle)
        if isinstance(node, _Tabular):
            node._name = key if isinstance(key, str) else decode(encode(key))
        return node

    def __getitem__(self, key: Text) -> Union[str, Node]:
        return _value(self.node(key))

    def __setitem__(self, key: Text, value: Value) -> None:
        data = encode(key)
        current = lib.vesk_map_get(self._doc(), self._handle, data, len(data))
        _store(self, current, value,
               lambda child: lib.vesk_map_set(self._doc(), self._handle, data, len(data), child))

    def __delitem__(self, key: Text) -> None:
        data = encode(key)
        _check_key(lib.vesk_map_remove(self._doc(), self._handle, data, len(data)), key)

    def __iter__(self) -> Iterator[str]:
        for position in range(len(self)):
            yield decode(view(lib.vesk_map_key_at(self._doc(), self._handle, position)))

    def __len__(self) -> int:
        return lib.vesk_map_len(self._doc(), self._handle)

    def __contains__(self, key: object) -> bool:
        data = encode(key)  # type: ignore[arg-type]
        return lib.vesk_map_get(self._doc(), self._handle, data, len(data)) != 0

    def to_python(self) -> Dict[str, Any]:
        """The block as a dict in order, nested values as to_python() gives them."""
        return typing.cast(Dict[str, Any], _to_python(self._doc(), self._handle))

    def order(self, weights: Optional[Mapping[Text, float]] = None) -> None:
        """Orders this block and every block below it in place, by key, or by
        weight (a mapping of key to number, lighter first, unlisted keys 0,
        ties keeping their order). Node objects stay valid."""
        if weights is None:
            lib.vesk_node_order(self._doc(), self._handle)
        else:
            lib.vesk_node_order_weighted(self._doc(), self._handle, *_weights(weights))


class Array(_Sequence, typing.Sequence[Union[str, Node]]):
    """A list: a sequence of values (str for strings, node objects for
    containers), with append, item assignment and deletion; values are
    stored as Block's are. Equal to a list or tuple of the same content."""

    __slots__ = ()
    _KIND = n.KIND_ARRAY
    _PLAIN = (list, tuple)

    def node(self, index: int) -> Node:
        """The node at the index (a String for a string); IndexError past the end."""
        position = _position(index, len(self))
        return self._document._wrap(lib.vesk_array_get(self._doc(), self._handle, position))

    @overload
    def __getitem__(self, index: int) -> Union[str, Node]: ...

    @overload
    def __getitem__(self, index: slice) -> List[Union[str, Node]]: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[str, Node, List[Union[str, Node]]]:
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(len(self)))]
        return _value(self.node(index))

    def __setitem__(self, index: int, value: Value) -> None:
        position = _position(index, len(self))
        current = lib.vesk_array_get(self._doc(), self._handle, position)
        _store(self, current, value, lambda child: lib.vesk_array_set(self._doc(), self._handle, position, child))

    def __delitem__(self, index: int) -> None:
        check(lib.vesk_array_remove(self._doc(), self._handle, _position(index, len(self))))

    def __len__(self) -> int:
        return lib.vesk_array_len(self._doc(), self._handle)

    def append(self, value: Value) -> None:
        check(lib.vesk_array_push(self._doc(), self._handle, self._document._node_of(value)))

    def to_python(self) -> List[Any]:
        """The list as a list, nested values as to_python() gives them."""
        return typing.cast(List[Any], _to_python(self._doc(), self._handle))

    def order(self) -> None:
        """Orders every block below this list in place, by key."""
        lib.vesk_node_order(self._doc(), self._handle)


def _value(node: Node) -> Union[str, Node]:
    """What reading a block entry or list item gives: str for a string."""
    return node.value if isinstance(node, String) else node


def _text(s: n.Str) -> str:
    return decode(view(s))


def _cells(doc: int, row: int) -> Dict[str, str]:
    return {_text(lib.vesk_row_col_name_at(doc, row, i)): _text(lib.vesk_row_col_value_at(doc, row, i))
            for i in range(lib.vesk_row_col_count(doc, row))}


def _to_python(doc: int, handle: int) -> Any:
    """The plain value of a node. Blocks and lists are the only containers
    that nest, so they are filled from a work stack, not by recursion: each
    new dict or list takes its place in its parent at once (keeping the
    order) and is filled when popped."""
    pending: List[Tuple[int, int, Any]] = []

    def shallow(node: int) -> Any:
        kind = lib.vesk_node_kind(doc, node)
        if kind == n.KIND_STRING:
            return _text(lib.vesk_string_get(doc, node))
        if kind == n.KIND_BLOCK or kind == n.KIND_ARRAY:
            made: Any = {} if kind == n.KIND_BLOCK else []
            pending.append((node, kind, made))
            return made
        if kind == n.KIND_ROW:
            return _cells(doc, node)
        if kind == n.KIND_TABLE:
            return [_cells(doc, lib.vesk_table_row_at(doc, node, i))
                    for i in range(lib.vesk_table_row_count(doc, node))]
        if kind == n.KIND_KEYED_TABLE:
            return {_text(lib.vesk_keyed_table_row_key_at(doc, node, i)):
                    _cells(doc, lib.vesk_keyed_table_row_at(doc, node, i))
                    for i in range(lib.vesk_keyed_table_row_count(doc, node))}
        return None

    top = shallow(handle)
    while pending:
        node, kind, made = pending.pop()
        if kind == n.KIND_BLOCK:
            for i in range(lib.vesk_map_len(doc, node)):
                made[_text(lib.vesk_map_key_at(doc, node, i))] = shallow(lib.vesk_map_value_at(doc, node, i))
        else:
            made.extend(shallow(lib.vesk_array_get(doc, node, i)) for i in range(lib.vesk_array_len(doc, node)))
    return top


def _equal(mine: Any, other: Any) -> bool:
    """Whether a plain value from to_python() equals `other`: dicts equal
    mappings with the same keys and equal values, lists equal lists and
    tuples item by item, texts equal the same str; a node object in `other`
    compares itself. Walked with a work stack, as deep values may nest
    deeper than Python's own == can follow."""
    pending = [(mine, other)]
    while pending:
        a, b = pending.pop()
        if isinstance(b, Node):
            if not b == a:
                return False
        elif isinstance(a, dict):
            if not isinstance(b, collections.abc.Mapping) or len(a) != len(b):
                return False
            for key, value in a.items():
                if key not in b:
                    return False
                pending.append((value, b[key]))
        elif isinstance(a, list):
            if not isinstance(b, (list, tuple)) or len(a) != len(b):
                return False
            pending.extend(zip(a, b))
        elif not a == b:
            return False
    return True
