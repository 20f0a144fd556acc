"""Tables, keyed tables and rows: sequences and mappings of cells."""

from __future__ import annotations

import collections.abc
import typing
from typing import Callable, Dict, Iterator, List, Mapping, Optional, Union, overload

from . import _native as n
from ._errors import check
from ._native import Scalar, Text, decode, encode, encode_value, lib, view
from ._nodes import Node, _check_key, _Container, _position, _Tabular, _to_python

if typing.TYPE_CHECKING:
    from ._document import Document

# A row to store: a Row of the same document, or a mapping of column name to
# cell value (text, a number or a bool).
RowValue = Union["Row", Mapping[str, Scalar]]


class Row(_Container, typing.MutableMapping[str, str]):
    """A table row: a mutable mapping of column name to cell text, in cell
    order. A cell is set to text, a number or a bool (stored as text). Equal
    to a mapping of the same cells.

    A row read from a table or keyed table, or added to one as a Row, keeps
    to the table's columns: setting a column the table does not have raises
    KeyError and removing a cell raises ValueError, leaving the row as it
    was. A row of no table takes any cells."""

    __slots__ = ("_table",)
    _KIND = n.KIND_ROW
    _PLAIN = (collections.abc.Mapping,)

    def __init__(self, document: Document, handle: int, table: Optional[_Tabular] = None) -> None:
        super().__init__(document, handle)
        # The table the row was reached through or added to, whose columns
        # its cells must keep to.
        self._table = table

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

    def _holder(self, doc: int) -> Optional[_Tabular]:
        """The table that holds this row now, if the row was reached through it."""
        table = self._table
        if table is None or lib.vesk_node_kind(doc, table._handle) != table._KIND:
            return None
        return table if _place(table, self._handle) is not None else None

    def __setitem__(self, column: Text, value: Scalar) -> None:
        name, text = encode(column), encode_value(value)
        doc = self._doc()
        if name not in self._names(doc):
            table = self._holder(doc)
            if table is not None:
                columns = _columns_of(table)
                if name not in columns:
                    raise KeyError(_no_column(table, _place(table, self._handle), name, columns))
        check(lib.vesk_row_set(doc, self._handle, name, len(name), text, len(text)))

    def __delitem__(self, column: Text) -> None:
        data = encode(column)
        doc = self._doc()
        table = self._holder(doc)
        if table is not None and data in self._names(doc) and data in _columns_of(table):
            raise ValueError("vesk: %s must keep its cell %r: every row carries every column"
                             % (_row_label(table, _place(table, self._handle)), decode(data)))
        _check_key(lib.vesk_row_remove(doc, self._handle, data, len(data)), column)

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


def _columns_of(table: _Tabular, without: int = 0) -> List[bytes]:
    """The columns every row of the table must carry, each once: a table's
    own; for a keyed table with rows (the row `without` aside), its first
    row's, which the writer puts in every row."""
    doc, handle = table._doc(), table._handle
    if isinstance(table, KeyedTable):
        rows = [lib.vesk_keyed_table_row_at(doc, handle, i) for i in range(lib.vesk_keyed_table_row_count(doc, handle))]
        rows = [row for row in rows if row != without]
        if rows:
            names = [view(lib.vesk_row_col_name_at(doc, rows[0], i)) for i in range(lib.vesk_row_col_count(doc, rows[0]))]
        else:
            names = [view(lib.vesk_keyed_table_col_name(doc, handle, i))
                     for i in range(lib.vesk_keyed_table_col_count(doc, handle))]
    else:
        names = [view(lib.vesk_table_col_name(doc, handle, i)) for i in range(lib.vesk_table_col_count(doc, handle))]
    return list(dict.fromkeys(names))


def _place(table: _Tabular, row: int) -> Union[int, str, None]:
    """Where the table holds the row: its index in a table, its key in a
    keyed table; None when it does not hold it."""
    doc, handle = table._doc(), table._handle
    if isinstance(table, KeyedTable):
        for i in range(lib.vesk_keyed_table_row_count(doc, handle)):
            if lib.vesk_keyed_table_row_at(doc, handle, i) == row:
                return decode(view(lib.vesk_keyed_table_row_key_at(doc, handle, i)))
        return None
    for i in range(lib.vesk_table_row_count(doc, handle)):
        if lib.vesk_table_row_at(doc, handle, i) == row:
            return i
    return None


def _row_label(table: _Tabular, place: Union[int, str, None]) -> str:
    """ "row 1 of table 'staff'", or "row 'pro' of the table" for a table
    not read from a block."""
    where = "table %r" % table._name if table._name is not None else "the table"
    return "row %s of %s" % (place if isinstance(place, int) else repr(place), where)


def _no_column(table: _Tabular, place: Union[int, str, None], name: bytes, columns: List[bytes]) -> str:
    return "vesk: %s has no column %r (its columns: %s)" % (
        _row_label(table, place), decode(name), ", ".join(decode(c) for c in columns))


def _row_for(table: _Tabular, place: Union[int, str], row: RowValue, fill: Optional[Scalar],
             replacing: int = 0) -> int:
    """The handle of a row to put in the table at `place` (in place of the
    row `replacing`, if any), once its cells are exactly the table's columns:
    ValueError naming the first extra, else missing, column otherwise, and
    nothing is made. A mapping's missing columns get `fill` when given. A
    table with neither columns nor other rows takes any row (_adopt then
    gives it the row's columns)."""
    document = table._document
    doc = table._doc()
    if isinstance(row, Row):
        document._own(row)
        # A row already in a table is refused by the library as it is.
        if row._holder(doc) is not None:
            return row._handle
        names = [view(lib.vesk_row_col_name_at(doc, row._handle, i))
                 for i in range(lib.vesk_row_col_count(doc, row._handle))]
        cells: Optional[Dict[bytes, bytes]] = None
    elif isinstance(row, collections.abc.Mapping):
        cells = {encode(column): encode_value(value) for column, value in row.items()}
        names = list(cells)
    else:
        raise TypeError("vesk: a row is a Row or a mapping of column to text, not " + type(row).__name__)
    columns = _columns_of(table, replacing)
    if columns or len(table) > (1 if replacing else 0):
        for name in names:
            if name not in columns:
                raise ValueError(_no_column(table, place, name, columns))
        for column in columns:
            if column not in names:
                if cells is None or fill is None:
                    raise ValueError("vesk: %s lacks column %r: every row carries every column%s" % (
                        _row_label(table, place), decode(column),
                        "" if cells is None else " (fill='' fills missing cells)"))
                cells[column] = encode_value(fill)
    if cells is None:
        return typing.cast(Row, row)._handle
    handle = document._made(lib.vesk_new_row(doc))
    for column, text in cells.items():
        check(lib.vesk_row_set(doc, handle, column, len(column), text, len(text)))
    return handle


def _adopt(table: _Tabular, row: RowValue, handle: int, append_column: Callable[..., int]) -> None:
    """After a row went into the table: a Row object keeps to the table from
    now on, and a table without columns takes the row's."""
    if isinstance(row, Row):
        row._table = table
    doc = table._doc()
    if not table.columns:
        for i in range(lib.vesk_row_col_count(doc, handle)):
            name = view(lib.vesk_row_col_name_at(doc, handle, i))
            check(append_column(doc, table._handle, name, len(name)))


def _add_column(table: _Tabular, name: bytes, fill: Optional[Scalar], append_column: Callable[..., int]) -> None:
    """Appends a column, giving each row that lacks it the cell `fill`."""
    doc = table._doc()
    rows = [table[i] for i in range(len(table))] if isinstance(table, Table) else list(typing.cast(KeyedTable, table).values())
    lacking = [row for row in rows if name not in row._names(doc)]
    if lacking and fill is None:
        raise ValueError("vesk: %s would lack the new column %r: every row carries every column (fill='' fills it)"
                         % (_row_label(table, _place(table, lacking[0]._handle)), decode(name)))
    if lacking:
        text = encode_value(typing.cast(Scalar, fill))
        for row in lacking:
            check(lib.vesk_row_set(doc, row._handle, name, len(name), text, len(text)))
    check(append_column(doc, table._handle, name, len(name)))


class Table(_Tabular, typing.Sequence[Row]):
    """A table: a sequence of Row, with its `columns`. Rows are appended or
    assigned as Row objects of the same document or as mappings of column to
    cell value, whose cells must be exactly the columns (ValueError, and the
    table is unchanged); append(mapping, fill='') fills the missing ones, and
    add_column(name, fill='') gives the rows the new column. A
    table without columns or rows takes the first row's columns. Equal to a
    list or tuple of mappings of the same cells."""

    __slots__ = ()
    _KIND = n.KIND_TABLE
    _PLAIN = (list, tuple)

    @property
    def columns(self) -> List[str]:
        return _columns(self, lib.vesk_table_col_count, lib.vesk_table_col_name)

    def add_column(self, name: Text, fill: Optional[Scalar] = None) -> None:
        """Appends a column name. Rows that lack it get the cell `fill`;
        without `fill`, ValueError when there are any (nothing changes)."""
        _add_column(self, encode(name), fill, lib.vesk_table_col_append)

    @overload
    def __getitem__(self, index: int) -> Row: ...

    @overload
    def __getitem__(self, index: slice) -> List[Row]: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[Row, List[Row]]:
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(len(self)))]
        position = _position(index, len(self))
        return Row(self._document, lib.vesk_table_row_at(self._doc(), self._handle, position), self)

    def __setitem__(self, index: int, row: RowValue) -> None:
        position = _position(index, len(self))
        old = lib.vesk_table_row_at(self._doc(), self._handle, position)
        handle = _row_for(self, position, row, None, old)
        check(lib.vesk_table_row_set(self._doc(), self._handle, position, handle))
        _adopt(self, row, handle, lib.vesk_table_col_append)

    def __delitem__(self, index: int) -> None:
        check(lib.vesk_table_row_remove(self._doc(), self._handle, _position(index, len(self))))

    def __len__(self) -> int:
        return lib.vesk_table_row_count(self._doc(), self._handle)

    def append(self, row: RowValue, fill: Optional[Scalar] = None) -> None:
        """Appends a Row or a mapping; `fill` is given to the columns a
        mapping lacks (none are filled without it)."""
        handle = _row_for(self, len(self), row, fill)
        check(lib.vesk_table_row_append(self._doc(), self._handle, handle))
        _adopt(self, row, handle, lib.vesk_table_col_append)

    def to_python(self) -> List[Dict[str, str]]:
        """The rows as a list of dicts of column name to cell text."""
        return typing.cast(List[Dict[str, str]], _to_python(self._doc(), self._handle))


class KeyedTable(_Tabular, typing.MutableMapping[str, Row]):
    """A keyed table: a mutable mapping of row key to Row, in row order, with
    its `columns` (those after `key`). Rows are stored as Table's are, their
    cells exactly the first row's (the columns when there is none);
    set_row(key, mapping, fill='') fills the missing ones. Equal to a
    mapping of row key to a mapping of the same cells."""

    __slots__ = ()
    _KIND = n.KIND_KEYED_TABLE
    _PLAIN = (collections.abc.Mapping,)

    @property
    def columns(self) -> List[str]:
        return _columns(self, lib.vesk_keyed_table_col_count, lib.vesk_keyed_table_col_name)

    def add_column(self, name: Text, fill: Optional[Scalar] = None) -> None:
        """Appends a column name. Rows that lack it get the cell `fill`;
        without `fill`, ValueError when there are any (nothing changes)."""
        _add_column(self, encode(name), fill, lib.vesk_keyed_table_col_append)

    def __getitem__(self, key: Text) -> Row:
        data = encode(key)
        handle = lib.vesk_keyed_table_row_get(self._doc(), self._handle, data, len(data))
        if not handle:
            raise KeyError(key)
        return Row(self._document, handle, self)

    def __setitem__(self, key: Text, row: RowValue) -> None:
        self.set_row(key, row)

    def set_row(self, key: Text, row: RowValue, fill: Optional[Scalar] = None) -> None:
        """Stores a Row or a mapping under the key, in place or last; `fill`
        is given to the columns a mapping lacks (none are filled without it)."""
        data = encode(key)
        old = lib.vesk_keyed_table_row_get(self._doc(), self._handle, data, len(data))
        handle = _row_for(self, decode(data), row, fill, old)
        check(lib.vesk_keyed_table_row_set(self._doc(), self._handle, data, len(data), handle))
        _adopt(self, row, handle, lib.vesk_keyed_table_col_append)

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
