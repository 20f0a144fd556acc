"""Tables, keyed tables and rows: sequences and mappings of cells."""

import collections.abc

from ._errors import check
from ._native import decode, encode, lib, view
from ._nodes import Node, _check_key, _position, _Sequence


class Row(Node, collections.abc.MutableMapping):
    """A table row: a mutable mapping of column name to cell text, in cell
    order. Setting a new column appends the cell."""

    __slots__ = ()

    def __getitem__(self, column):
        data = encode(column)
        doc = self._doc()
        value = view(lib.vesk_row_get(doc, self._handle, data, len(data)))
        if not value and data not in self._names(doc):
            raise KeyError(column)
        return decode(value)

    def _names(self, doc):
        return [view(lib.vesk_row_col_name_at(doc, self._handle, i))
                for i in range(lib.vesk_row_col_count(doc, self._handle))]

    def __setitem__(self, column, value):
        name, text = encode(column), encode(value)
        check(lib.vesk_row_set(self._doc(), self._handle, name, len(name), text, len(text)))

    def __delitem__(self, column):
        data = encode(column)
        _check_key(lib.vesk_row_remove(self._doc(), self._handle, data, len(data)), column)

    def __iter__(self):
        for name in self._names(self._doc()):
            yield decode(name)

    def __len__(self):
        return lib.vesk_row_col_count(self._doc(), self._handle)


def _columns(node, count, name_at):
    doc = node._doc()
    return [decode(view(name_at(doc, node._handle, i))) for i in range(count(doc, node._handle))]


class Table(_Sequence, collections.abc.Sequence):
    """A table: a sequence of Row, with its `columns`. Rows are appended or
    assigned as Row objects of the same document or as mappings of column to
    text."""

    __slots__ = ()

    @property
    def columns(self):
        return _columns(self, lib.vesk_table_col_count, lib.vesk_table_col_name)

    def add_column(self, name):
        """Appends a column name; rows are not touched."""
        data = encode(name)
        check(lib.vesk_table_col_append(self._doc(), self._handle, data, len(data)))

    def __getitem__(self, index):
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(len(self)))]
        position = _position(index, len(self))
        return Row(self._document, lib.vesk_table_row_at(self._doc(), self._handle, position))

    def __setitem__(self, index, row):
        position = _position(index, len(self))
        check(lib.vesk_table_row_set(self._doc(), self._handle, position, self._document._row_of(row)))

    def __delitem__(self, index):
        check(lib.vesk_table_row_remove(self._doc(), self._handle, _position(index, len(self))))

    def __len__(self):
        return lib.vesk_table_row_count(self._doc(), self._handle)

    def append(self, row):
        check(lib.vesk_table_row_append(self._doc(), self._handle, self._document._row_of(row)))


class KeyedTable(_Sequence, collections.abc.MutableMapping):
    """A keyed table: a mutable mapping of row key to Row, in row order, with
    its `columns` (those after `key`)."""

    __slots__ = ()

    @property
    def columns(self):
        return _columns(self, lib.vesk_keyed_table_col_count, lib.vesk_keyed_table_col_name)

    def add_column(self, name):
        """Appends a column name; rows are not touched."""
        data = encode(name)
        check(lib.vesk_keyed_table_col_append(self._doc(), self._handle, data, len(data)))

    def __getitem__(self, key):
        data = encode(key)
        handle = lib.vesk_keyed_table_row_get(self._doc(), self._handle, data, len(data))
        if not handle:
            raise KeyError(key)
        return Row(self._document, handle)

    def __setitem__(self, key, row):
        data = encode(key)
        check(lib.vesk_keyed_table_row_set(self._doc(), self._handle, data, len(data), self._document._row_of(row)))

    def __delitem__(self, key):
        data = encode(key)
        _check_key(lib.vesk_keyed_table_row_remove(self._doc(), self._handle, data, len(data)), key)

    def __iter__(self):
        for position in range(len(self)):
            yield decode(view(lib.vesk_keyed_table_row_key_at(self._doc(), self._handle, position)))

    def __len__(self):
        return lib.vesk_keyed_table_row_count(self._doc(), self._handle)
