"""Tables, keyed tables and rows: sequences and mappings of cells."""

from __future__ import annotations

import collections.abc
import typing
from typing import Callable, Dict, Iterator, List, Mapping, Union, overload

from . import _native as n
from ._errors import check
from ._native import Scalar, Text, decode, encode, encode_value, lib, view
from ._nodes import Node, _check_key, _Container, _position, _Sequence, _to_python

# A row to store: a Row of the same document, or a mapping of column name to
# cell value (text, a number or a bool).
RowValue = Union["Row", Mapping[str, Scalar]]


class Row(_Container, typing.MutableMapping[str, str]):
    """A table row: a mutable mapping of column name to cell text, in cell
    order. Setting a new column appends the cell; a cell is set to text, a
    number or a bool (stored as text). Equal to a mapping of the same cells."""

    __slots__ = ()
    _KIND = n.KIND_ROW
    _PLAIN = (collections.abc.Mapping,)

    def __getitem__(self, column: Text) -> str:
        data = encode(column)
        doc = self._doc()
        value = view(lib.vesk_row_get(doc, self._handle, data, len(data)))
        if not value and data not in self._names(doc):
            raise KeyError(column)
        return decode(value)

    def _names(self, doc: int) -> List[bytes]:
        return [view(lib.vesk_row_col_name_at(doc, self._handle, i))
                for i in range(lib.vesk_row_col_count(doc, self._handle))]

    def __setitem__(self, column: Text, value: Scalar) -> None:
        name, text = encode(column), encode_value(value)
        check(lib.vesk_row_set(self._doc(), self._handle, name, len(name), text, len(text)))

    def __delitem__(self, column: Text) -> None:
        data = encode(column)
        _check_key(lib.vesk_row_remove(self._doc(), self._handle, data, len(data)), column)

    def __iter__(self) -> Iterator[str]:
        for name in self._names(self._doc()):
            yield decode(name)

    def __len__(self) -> int:
        return lib.vesk_row_col_count(self._doc(), self._handle)

    def to_python(self) -> Dict[str, str]:
        """The cells as a dict of column name to text, in cell order."""
        return typing.cast(Dict[str, str], _to_python(self._doc(), self._handle))


def _columns(node: Node, count: Callable[..., int], name_at: Callable[..., n.Str]) -> List[str]:
    doc = node._doc()
    return [decode(view(name_at(doc, node._handle, i))) for i in range(count(doc, node._handle))]


class Table(_Sequence, typing.Sequence[Row]):
    """A table: a sequence of Row, with its `columns`. Rows are appended or
    assigned as Row objects of the same document or as mappings of column to
    cell value. Equal to a list or tuple of mappings of the same cells."""

    __slots__ = ()
    _KIND = n.KIND_TABLE
    _PLAIN = (list, tuple)

    @property
    def columns(self) -> List[str]:
        return _columns(self, lib.vesk_table_col_count, lib.vesk_table_col_name)

    def add_column(self, name: Text) -> None:
        """Appends a column name; rows are not touched."""
        data = encode(name)
        check(lib.vesk_table_col_append(self._doc(), self._handle, data, len(data)))

    @overload
    def __getitem__(self, index: int) -> Row: ...

    @overload
    def __getitem__(self, index: slice) -> List[Row]: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[Row, List[Row]]:
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(len(self)))]
        position = _position(index, len(self))
        return Row(self._document, lib.vesk_table_row_at(self._doc(), self._handle, position))

    def __setitem__(self, index: int, row: RowValue) -> None:
        position = _position(index, len(self))
        check(lib.vesk_table_row_set(self._doc(), self._handle, position, self._document._row_of(row)))

    def __delitem__(self, index: int) -> None:
        check(lib.vesk_table_row_remove(self._doc(), self._handle, _position(index, len(self))))

    def __len__(self) -> int:
        return lib.vesk_table_row_count(self._doc(), self._handle)

    def append(self, row: RowValue) -> None:
        check(lib.vesk_table_row_append(self._doc(), self._handle, self._document._row_of(row)))

    def to_python(self) -> List[Dict[str, str]]:
        """The rows as a list of dicts of column name to cell text."""
        return typing.cast(List[Dict[str, str]], _to_python(self._doc(), self._handle))


class KeyedTable(_Sequence, typing.MutableMapping[str, Row]):
    """A keyed table: a mutable mapping of row key to Row, in row order, with
    its `columns` (those after `key`). Rows are stored as Table's are. Equal
    to a mapping of row key to a mapping of the same cells."""

    __slots__ = ()
    _KIND = n.KIND_KEYED_TABLE
    _PLAIN = (collections.abc.Mapping,)

    @property
    def columns(self) -> List[str]:
        return _columns(self, lib.vesk_keyed_table_col_count, lib.vesk_keyed_table_col_name)

    def add_column(self, name: Text) -> None:
        """Appends a column name; rows are not touched."""
        data = encode(name)
        check(lib.vesk_keyed_table_col_append(self._doc(), self._handle, data, len(data)))

    def __getitem__(self, key: Text) -> Row:
        data = encode(key)
        handle = lib.vesk_keyed_table_row_get(self._doc(), self._handle, data, len(data))
        if not handle:
            raise KeyError(key)
        return Row(self._document, handle)

    def __setitem__(self, key: Text, row: RowValue) -> None:
        data = encode(key)
        check(lib.vesk_keyed_table_row_set(self._doc(), self._handle, data, len(data), self._document._row_of(row)))

    def __delitem__(self, key: Text) -> None:
        data = encode(key)
        _check_key(lib.vesk_keyed_table_row_remove(self._doc(), self._handle, data, len(data)), key)

    def __iter__(self) -> Iterator[str]:
        for position in range(len(self)):
            yield decode(view(lib.vesk_keyed_table_row_key_at(self._doc(), self._handle, position)))

    def __len__(self) -> int:
        return lib.vesk_keyed_table_row_count(self._doc(), self._handle)

    def to_python(self) -> Dict[str, Dict[str, str]]:
        """The rows as a dict of row key to a dict of column name to cell text."""
        return typing.cast(Dict[str, Dict[str, str]], _to_python(self._doc(), self._handle))
