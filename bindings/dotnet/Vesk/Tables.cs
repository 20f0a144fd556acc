// Tables, keyed tables and their rows as enumerables with indexers. Every
// row keeps to its table's columns: an edit that would break that throws at
// once and leaves the document as it was.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Vesk
{
    // A table row: cells of column name and text, in order. A row read from
    // a table or keyed table, or added to one as a Row, keeps to the table's
    // columns: setting a column the table does not have throws
    // ArgumentException, removing a cell InvalidOperationException. A row of
    // no table takes any cells.
    public sealed class Row : Node, IEnumerable<KeyValuePair<string, string>>
    {
        // The table the row was reached through or added to.
        internal TabularNode Table;

        internal Row(Document document, uint handle, TabularNode table = null) : base(document, handle) { Table = table; }

        public int Count { get { return checked((int)Native.vesk_row_col_count(Doc(), Handle)); } }

        // The cell's text (KeyNotFoundException when there is no such
        // column); setting a new column appends the cell.
        public string this[string column]
        {
            get
            {
                for (int i = 0; i < Count; i++)
                    if (Utf8.Decode(Native.vesk_row_col_name_at(Doc(), Handle, (ulong)i)) == column)
                        return Utf8.Decode(Native.vesk_row_col_value_at(Doc(), Handle, (ulong)i));
                throw new KeyNotFoundException("vesk: no column '" + column + "'");
            }
            set
            {
                byte[] name = Utf8.Encode(column), text = Utf8.Encode(value);
                if (!Names().Contains(column))
                {
                    TabularNode table = Holder();
                    if (table != null)
                    {
                        List<string> columns = table.RowColumns(0);
                        if (!columns.Contains(column))
                            throw new ArgumentException(TabularNode.NoColumn(table, table.Place(Handle), column, columns));
                    }
                }
                Failure.Check(Native.vesk_row_set(Doc(), Handle, name, (ulong)name.Length, text, (ulong)text.Length));
            }
        }

        internal List<string> Names()
        {
            List<string> names = new List<string>();
            for (int i = 0; i < Count; i++) names.Add(Utf8.Decode(Native.vesk_row_col_name_at(Doc(), Handle, (ulong)i)));
            return names;
        }

        // The table that holds this row now, when the row was reached through it.
        internal TabularNode Holder()
        {
            if (Table == null || Native.vesk_node_kind(Doc(), Table.Handle) != (uint)Table.OwnKind) return null;
            return Table.Place(Handle) != null ? Table : null;
        }

        // Removes the cell; false when absent. InvalidOperationException for
        // a cell of a column of the row's table.
        public bool Remove(string column)
        {
            TabularNode table = Holder();
            if (table != null && Names().Contains(column) && table.RowColumns(0).Contains(column))
                throw new InvalidOperationException("vesk: " + TabularNode.Label(table, table.Place(Handle)) + " must keep its cell '"
                                                    + column + "': every row carries every column");
            byte[] name = Utf8.Encode(column);
            return Removed(Native.vesk_row_remove(Doc(), Handle, name, (ulong)name.Length));
        }

        public IEnumerator<KeyValuePair<string, string>> GetEnumerator()
        {
            for (int i = 0; i < Count; i++)
                yield return new KeyValuePair<string, string>(Utf8.Decode(Native.vesk_row_col_name_at(Doc(), Handle, (ulong)i)),
                                                              Utf8.Decode(Native.vesk_row_col_value_at(Doc(), Handle, (ulong)i)));
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
    }

    // Tables and keyed tables: the columns their rows keep to, and the name
    // (the key in the block it was read from) that error messages give.
    public abstract class TabularNode : SequenceNode
    {
        internal TabularNode(Document document, uint handle) : base(document, handle) { }

        internal string Name;

        internal abstract NodeKind OwnKind { get; }

        internal abstract ulong RowCount { get; }

        // The columns every row must carry, each once; the row `without` aside.
        internal abstract List<string> RowColumns(uint without);

        // Where the table holds the row: "1" or "'key'"; null when it does not.
        internal abstract string Place(uint row);

        internal abstract uint AppendColumn(byte[] name);

        internal static List<string> Distinct(IEnumerable<string> names)
        {
            List<string> once = new List<string>();
            foreach (string name in names) if (!once.Contains(name)) once.Add(name);
            return once;
        }

        internal static string Label(TabularNode table, string place)
        {
            return "row " + place + " of " + (table.Name != null ? "table '" + table.Name + "'" : "the table");
        }

        internal static string NoColumn(TabularNode table, string place, string column, List<string> columns)
        {
            return "vesk: " + Label(table, place) + " has no column '" + column + "' (its columns: " + string.Join(", ", columns.ToArray()) + ")";
        }

        // The handle of a row to put at `place` (in place of the row
        // `replacing`, if any) once its cells are exactly the columns:
        // ArgumentException naming the first extra, else missing, column
        // otherwise, and nothing is made. Cells' missing columns get `fill`
        // when it is not null. A table with neither columns nor other rows
        // takes any row.
        internal uint RowFor(string place, Row row, IEnumerable<KeyValuePair<string, string>> cells, string fill, uint replacing)
        {
            List<string> names;
            List<KeyValuePair<string, string>> given = null;
            if (row != null)
            {
                Document.Own(row);
                // A row already in a table is refused by the library as it is.
                if (row.Holder() != null) return row.Handle;
                names = row.Names();
            }
            else
            {
                if (cells == null) throw new ArgumentNullException("cells");
                given = new List<KeyValuePair<string, string>>();
                names = new List<string>();
                foreach (KeyValuePair<string, string> cell in cells)
                {
                    int at = names.IndexOf(cell.Key);
                    if (at >= 0) given[at] = cell;
                    else { names.Add(cell.Key); given.Add(cell); }
                }
            }
            List<string> columns = RowColumns(replacing);
            if (columns.Count != 0 || RowCount > (replacing != 0 ? 1UL : 0UL))
            {
                foreach (string name in names)
                    if (!columns.Contains(name)) throw new ArgumentException(NoColumn(this, place, name, columns));
                foreach (string column in columns)
                {
                    if (names.Contains(column)) continue;
                    if (given == null || fill == null)
                        throw new ArgumentException("vesk: " + Label(this, place) + " lacks column '" + column + "': every row carries every column"
                                                    + (given == null ? "" : " (a fill of \"\" fills missing cells)"));
                    given.Add(new KeyValuePair<string, string>(column, fill));
                }
            }
            if (row != null) return row.Handle;
            return Document.NewRow(given).Handle;
        }

        // After a row went in: a Row keeps to this table from now on, and a
        // table without columns takes the row's.
        internal void Adopt(Row row, uint handle)
        {
            if (row != null) row.Table = this;
            if (ColumnCount != 0) return;
            for (ulong i = 0; i < Native.vesk_row_col_count(Doc(), handle); i++)
                Failure.Check(AppendColumn(Utf8.FromView(Native.vesk_row_col_name_at(Doc(), handle, i))));
        }

        internal abstract ulong ColumnCount { get; }

        internal abstract uint RowAt(ulong position);

        // Appends a column, giving each row that lacks it the cell `fill`.
        internal void AddColumnFilling(string name, string fill)
        {
            List<Row> lacking = new List<Row>();
            for (ulong i = 0; i < RowCount; i++)
            {
                Row row = new Row(Document, RowAt(i), this);
                if (!row.Names().Contains(name)) lacking.Add(row);
            }
            if (lacking.Count != 0 && fill == null)
                throw new ArgumentException("vesk: " + Label(this, Place(lacking[0].Handle)) + " would lack the new column '" + name
                                            + "': every row carries every column (a fill of \"\" fills it)");
            byte[] column = Utf8.Encode(name);
            if (lacking.Count != 0)
            {
                byte[] text = Utf8.Encode(fill);
                foreach (Row row in lacking)
                    Failure.Check(Native.vesk_row_set(Doc(), row.Handle, column, (ulong)column.Length, text, (ulong)text.Length));
            }
            Failure.Check(AppendColumn(column));
        }
    }

    // A table: column names and rows. A row added or set must carry exactly
    // the columns (ArgumentException otherwise, the table unchanged); Add and
    // the setter of cells take a `fill` for the columns the cells lack. A
    // table without columns or rows takes the first row's columns.
    public sealed class Table : TabularNode, IEnumerable<Row>
    {
        internal Table(Document document, uint handle) : base(document, handle) { }

        public string[] Columns
        {
            get
            {
                string[] names = new string[Native.vesk_table_col_count(Doc(), Handle)];
                for (int i = 0; i < names.Length; i++) names[i] = Utf8.Decode(Native.vesk_table_col_name(Doc(), Handle, (ulong)i));
                return names;
            }
        }

        // Appends a column name. Rows that lack it get the cell `fill`;
        // when it is null, ArgumentException if there are any (nothing
        // changes).
        public void AddColumn(string name, string fill = null) { AddColumnFilling(name, fill); }

        public int Count { get { return checked((int)Native.vesk_table_row_count(Doc(), Handle)); } }

        // The row at the index; setting replaces (and releases) it.
        public Row this[int index]
        {
            get { return new Row(Document, Native.vesk_table_row_at(Doc(), Handle, Position(index, (ulong)Count)), this); }
            set { Set(index, value, null, null); }
        }

        // Replaces the row at the index by a new row of the cells; `fill`
        // (when not null) fills the columns they lack.
        public void Set(int index, IEnumerable<KeyValuePair<string, string>> cells, string fill = null) { Set(index, null, cells, fill); }

        private void Set(int index, Row row, IEnumerable<KeyValuePair<string, string>> cells, string fill)
        {
            ulong position = Position(index, (ulong)Count);
            uint handle = RowFor(index.ToString(), row, cells, fill, Native.vesk_table_row_at(Doc(), Handle, position));
            Failure.Check(Native.vesk_table_row_set(Doc(), Handle, position, handle));
            Adopt(row, handle);
        }

        public void Add(Row row) { Add(row, null, null); }

        // Appends a new row of the cells; `fill` (when not null) fills the
        // columns they lack.
        public void Add(IEnumerable<KeyValuePair<string, string>> cells, string fill = null) { Add(null, cells, fill); }

        private void Add(Row row, IEnumerable<KeyValuePair<string, string>> cells, string fill)
        {
            if (row == null && cells == null) throw new ArgumentNullException("row");
            uint handle = RowFor(Count.ToString(), row, cells, fill, 0);
            Failure.Check(Native.vesk_table_row_append(Doc(), Handle, handle));
            Adopt(row, handle);
        }

        public void RemoveAt(int index) { Failure.Check(Native.vesk_table_row_remove(Doc(), Handle, Position(index, (ulong)Count))); }

        public IEnumerator<Row> GetEnumerator()
        {
            for (int i = 0; i < Count; i++) yield return new Row(Document, Native.vesk_table_row_at(Doc(), Handle, (ulong)i), this);
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        internal override NodeKind OwnKind { get { return NodeKind.Table; } }

        internal override ulong RowCount { get { return Native.vesk_table_row_count(Doc(), Handle); } }

        internal override ulong ColumnCount { get { return Native.vesk_table_col_count(Doc(), Handle); } }

        internal override uint RowAt(ulong position) { return Native.vesk_table_row_at(Doc(), Handle, position); }

        internal override List<string> RowColumns(uint without) { return Distinct(Columns); }

        internal override string Place(uint row)
        {
            for (int i = 0; i < Count; i++)
                if (Native.vesk_table_row_at(Doc(), Handle, (ulong)i) == row) return i.ToString();
            return null;
        }

        internal override uint AppendColumn(byte[] name) { return Native.vesk_table_col_append(Doc(), Handle, name, (ulong)name.Length); }
    }

    // A keyed table: column names (after `key`) and rows by key, in order.
    // Rows are stored as a Table's are, their cells exactly the first row's
    // (the columns when there is none), which the writer puts in every row.
    public sealed class KeyedTable : TabularNode, IEnumerable<KeyValuePair<string, Row>>
    {
        internal KeyedTable(Document document, uint handle) : base(document, handle) { }

        public string[] Columns
        {
            get
            {
                string[] names = new string[Native.vesk_keyed_table_col_count(Doc(), Handle)];
                for (int i = 0; i < names.Length; i++) names[i] = Utf8.Decode(Native.vesk_keyed_table_col_name(Doc(), Handle, (ulong)i));
                return names;
            }
        }

        // Appends a column name. Rows that lack it get the cell `fill`;
        // when it is null, ArgumentException if there are any (nothing
        // changes).
        public void AddColumn(string name, string fill = null) { AddColumnFilling(name, fill); }

        public int Count { get { return checked((int)Native.vesk_keyed_table_row_count(Doc(), Handle)); } }

        // The row under the key (KeyNotFoundException when absent); setting
        // replaces (and releases) it or appends it.
        public Row this[string key]
        {
            get
            {
                byte[] k = Utf8.Encode(key);
                uint row = Native.vesk_keyed_table_row_get(Doc(), Handle, k, (ulong)k.Length);
                if (row == 0) throw new KeyNotFoundException("vesk: no row '" + key + "'");
                return new Row(Document, row, this);
            }
            set
            {
                if (value == null) throw new ArgumentNullException("value");
                Set(key, value, null, null);
            }
        }

        // Stores a new row of the cells under the key, in place or last;
        // `fill` (when not null) fills the columns they lack.
        public void Set(string key, IEnumerable<KeyValuePair<string, string>> cells, string fill = null)
        {
            if (cells == null) throw new ArgumentNullException("cells");
            Set(key, null, cells, fill);
        }

        private void Set(string key, Row row, IEnumerable<KeyValuePair<string, string>> cells, string fill)
        {
            byte[] k = Utf8.Encode(key);
            uint old = Native.vesk_keyed_table_row_get(Doc(), Handle, k, (ulong)k.Length);
            uint handle = RowFor("'" + key + "'", row, cells, fill, old);
            Failure.Check(Native.vesk_keyed_table_row_set(Doc(), Handle, k, (ulong)k.Length, handle));
            Adopt(row, handle);
        }

        public bool ContainsKey(string key)
        {
            byte[] k = Utf8.Encode(key);
            return Native.vesk_keyed_table_row_get(Doc(), Handle, k, (ulong)k.Length) != 0;
        }

        public bool Remove(string key)
        {
            byte[] k = Utf8.Encode(key);
            return Removed(Native.vesk_keyed_table_row_remove(Doc(), Handle, k, (ulong)k.Length));
        }

        public IEnumerator<KeyValuePair<string, Row>> GetEnumerator()
        {
            for (int i = 0; i < Count; i++)
                yield return new KeyValuePair<string, Row>(Utf8.Decode(Native.vesk_keyed_table_row_key_at(Doc(), Handle, (ulong)i)),
                                                           new Row(Document, Native.vesk_keyed_table_row_at(Doc(), Handle, (ulong)i), this));
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        internal override NodeKind OwnKind { get { return NodeKind.KeyedTable; } }

        internal override ulong RowCount { get { return Native.vesk_keyed_table_row_count(Doc(), Handle); } }

        internal override ulong ColumnCount { get { return Native.vesk_keyed_table_col_count(Doc(), Handle); } }

        internal override uint RowAt(ulong position) { return Native.vesk_keyed_table_row_at(Doc(), Handle, position); }

        internal override List<string> RowColumns(uint without)
        {
            for (ulong i = 0; i < RowCount; i++)
            {
                uint row = Native.vesk_keyed_table_row_at(Doc(), Handle, i);
                if (row != without) return Distinct(new Row(Document, row).Names());
            }
            return Distinct(Columns);
        }

        internal override string Place(uint row)
        {
            for (ulong i = 0; i < RowCount; i++)
                if (Native.vesk_keyed_table_row_at(Doc(), Handle, i) == row)
                    return "'" + Utf8.Decode(Native.vesk_keyed_table_row_key_at(Doc(), Handle, i)) + "'";
            return null;
        }

        internal override uint AppendColumn(byte[] name) { return Native.vesk_keyed_table_col_append(Doc(), Handle, name, (ulong)name.Length); }
    }
}
