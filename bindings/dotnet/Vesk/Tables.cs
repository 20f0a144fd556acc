// Tables, keyed tables and their rows as enumerables with indexers.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Vesk
{
    // A table row: cells of column name and text, in order.
    public sealed class Row : Node, IEnumerable<KeyValuePair<string, string>>
    {
        internal Row(Document document, uint handle) : base(document, handle) { }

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
                Failure.Check(Native.vesk_row_set(Doc(), Handle, name, (ulong)name.Length, text, (ulong)text.Length));
            }
        }

        public bool Remove(string column)
        {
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

    // A table: column names and rows.
    public sealed class Table : SequenceNode, IEnumerable<Row>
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

        // Appends a column name; rows are not touched.
        public void AddColumn(string name)
        {
            byte[] text = Utf8.Encode(name);
            Failure.Check(Native.vesk_table_col_append(Doc(), Handle, text, (ulong)text.Length));
        }

        public int Count { get { return checked((int)Native.vesk_table_row_count(Doc(), Handle)); } }

        // The row at the index; setting replaces (and releases) it.
        public Row this[int index]
        {
            get { return new Row(Document, Native.vesk_table_row_at(Doc(), Handle, Position(index, (ulong)Count))); }
            set { Failure.Check(Native.vesk_table_row_set(Doc(), Handle, Position(index, (ulong)Count), Document.Own(value))); }
        }

        public void Add(Row row) { Failure.Check(Native.vesk_table_row_append(Doc(), Handle, Document.Own(row))); }

        public void RemoveAt(int index) { Failure.Check(Native.vesk_table_row_remove(Doc(), Handle, Position(index, (ulong)Count))); }

        public IEnumerator<Row> GetEnumerator()
        {
            for (int i = 0; i < Count; i++) yield return new Row(Document, Native.vesk_table_row_at(Doc(), Handle, (ulong)i));
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
    }

    // A keyed table: column names (after `key`) and rows by key, in order.
    public sealed class KeyedTable : SequenceNode, IEnumerable<KeyValuePair<string, Row>>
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

        // Appends a column name; rows are not touched.
        public void AddColumn(string name)
        {
            byte[] text = Utf8.Encode(name);
            Failure.Check(Native.vesk_keyed_table_col_append(Doc(), Handle, text, (ulong)text.Length));
        }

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
                return new Row(Document, row);
            }
            set
            {
                byte[] k = Utf8.Encode(key);
                Failure.Check(Native.vesk_keyed_table_row_set(Doc(), Handle, k, (ulong)k.Length, Document.Own(value)));
            }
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
                                                           new Row(Document, Native.vesk_keyed_table_row_at(Doc(), Handle, (ulong)i)));
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
    }
}
