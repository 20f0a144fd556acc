// Node objects: a document and a handle, typed by the node's kind. They own
// nothing and copy every text out of the library as they read it, so no
// object outlives its text. A node object stops working once its document
// is disposed (ObjectDisposedException) or reordered by Document.Order()
// (InvalidOperationException).
using System;
using System.Collections;
using System.Collections.Generic;

namespace Vesk
{
    public enum NodeKind : uint { None = 0, String = 2, Block = 3, Array = 4, Table = 5, KeyedTable = 6, Row = 7 }

    public class Node
    {
        private readonly int generation;

        internal Node(Document document, uint handle)
        {
            Document = document;
            Handle = handle;
            generation = document.Generation;
        }

        public Document Document { get; private set; }
        public uint Handle { get; private set; }

        internal DocumentHandle Doc() { return Document.Live(generation); }

        // None once the node is released.
        public NodeKind Kind { get { return (NodeKind)Native.vesk_node_kind(Doc(), Handle); } }

        // The comment on the lines above the node's entry or row, without '#'.
        public string Comment
        {
            get { return Utf8.Decode(Native.vesk_node_comment_get(Doc(), Handle)); }
            set
            {
                byte[] text = Utf8.Encode(value);
                Failure.Check(Native.vesk_node_comment_set(Doc(), Handle, text, (ulong)text.Length));
            }
        }

        // The node's value written alone: no key, comment or final line break.
        public string Dump(string indent = "\t")
        {
            byte[] unit = Utf8.Encode(indent);
            VeskError err = new VeskError();
            return Utf8.Decode(Document.Written(Native.vesk_node_serialize(Doc(), Handle, unit, (ulong)unit.Length, ref err), ref err));
        }

        public override bool Equals(object other)
        {
            Node node = other as Node;
            return node != null && node.Document == Document && node.Handle == Handle;
        }

        public override int GetHashCode() { return (int)Handle; }

        // Positions 0..count-1 checked as .NET indexers do.
        internal static ulong Position(int index, ulong count)
        {
            if (index < 0 || (ulong)index >= count) throw new ArgumentOutOfRangeException("index");
            return (ulong)index;
        }

        // A removal's status: false when the key is absent.
        internal static bool Removed(uint status)
        {
            if (status == Native.NotFound) return false;
            Failure.Check(status);
            return true;
        }
    }

    public sealed class StringNode : Node
    {
        internal StringNode(Document document, uint handle) : base(document, handle) { }

        public string Value
        {
            get { return Utf8.Decode(Bytes); }
            set
            {
                byte[] text = Utf8.Encode(value);
                Failure.Check(Native.vesk_string_set(Doc(), Handle, text, (ulong)text.Length));
            }
        }

        // The text's bytes as stored, for text that is not UTF-8.
        public byte[] Bytes { get { return Utf8.FromView(Native.vesk_string_get(Doc(), Handle)); } }

        public override string ToString() { return Value; }
    }

    // Arrays, tables and keyed tables: a header comment after the bracket.
    public abstract class SequenceNode : Node
    {
        internal SequenceNode(Document document, uint handle) : base(document, handle) { }

        public string HeaderComment
        {
            get { return Utf8.Decode(Native.vesk_node_header_comment_get(Doc(), Handle)); }
            set
            {
                byte[] text = Utf8.Encode(value);
                Failure.Check(Native.vesk_node_header_comment_set(Doc(), Handle, text, (ulong)text.Length));
            }
        }
    }

    // A block: entries of key and value in the document's order.
    public sealed class Block : Node, IEnumerable<KeyValuePair<string, Node>>
    {
        internal Block(Document document, uint handle) : base(document, handle) { }

        public int Count { get { return checked((int)Native.vesk_map_len(Doc(), Handle)); } }

        // The value under the key (KeyNotFoundException when absent); setting
        // attaches a free-standing node of the same document.
        public Node this[string key]
        {
            get
            {
                Node value;
                if (!TryGetValue(key, out value)) throw new KeyNotFoundException("vesk: no key '" + key + "'");
                return value;
            }
            set
            {
                byte[] k = Utf8.Encode(key);
                Failure.Check(Native.vesk_map_set(Doc(), Handle, k, (ulong)k.Length, Document.Own(value)));
            }
        }

        public bool TryGetValue(string key, out Node value)
        {
            byte[] k = Utf8.Encode(key);
            value = Document.Wrap(Native.vesk_map_get(Doc(), Handle, k, (ulong)k.Length));
            return value != null;
        }

        public bool ContainsKey(string key)
        {
            byte[] k = Utf8.Encode(key);
            return Native.vesk_map_get(Doc(), Handle, k, (ulong)k.Length) != 0;
        }

        // The text under the key: KeyNotFoundException when absent,
        // InvalidCastException when it is a container.
        public string GetString(string key) { return ((StringNode)this[key]).Value; }

        // Stores text under the key: sets the string already there, so that
        // its comment stays; otherwise stores a new string node.
        public void Set(string key, string text)
        {
            Node current;
            StringNode existing = TryGetValue(key, out current) ? current as StringNode : null;
            if (existing != null) existing.Value = text;
            else this[key] = Document.NewString(text);
        }

        // Removes the entry and releases its value; false when absent.
        public bool Remove(string key)
        {
            byte[] k = Utf8.Encode(key);
            return Removed(Native.vesk_map_remove(Doc(), Handle, k, (ulong)k.Length));
        }

        public IEnumerable<string> Keys
        {
            get
            {
                for (int i = 0; i < Count; i++) yield return Utf8.Decode(Native.vesk_map_key_at(Doc(), Handle, (ulong)i));
            }
        }

        public IEnumerator<KeyValuePair<string, Node>> GetEnumerator()
        {
            for (int i = 0; i < Count; i++)
            {
                string key = Utf8.Decode(Native.vesk_map_key_at(Doc(), Handle, (ulong)i));
                yield return new KeyValuePair<string, Node>(key, Document.Wrap(Native.vesk_map_value_at(Doc(), Handle, (ulong)i)));
            }
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        // Orders this block and every block below it in place, by key.
        public void Order() { Native.vesk_node_order(Doc(), Handle); }

        // As Order(), by weight: lighter keys first, unlisted keys 0, equal
        // weights keeping their order.
        public void Order(IDictionary<string, float> weights)
        {
            DocumentHandle doc = Doc();
            Document.WithWeights(weights, (keys, values) => Native.vesk_node_order_weighted(doc, Handle, keys, values, (ulong)keys.Length));
        }
    }

    // A list of values.
    public sealed class ArrayNode : SequenceNode, IEnumerable<Node>
    {
        internal ArrayNode(Document document, uint handle) : base(document, handle) { }

        public int Count { get { return checked((int)Native.vesk_array_len(Doc(), Handle)); } }

        // The item at the index; setting replaces (and releases) it.
        public Node this[int index]
        {
            get { return Document.Wrap(Native.vesk_array_get(Doc(), Handle, Position(index, (ulong)Count))); }
            set { Failure.Check(Native.vesk_array_set(Doc(), Handle, Position(index, (ulong)Count), Document.Own(value))); }
        }

        public void Add(Node item) { Failure.Check(Native.vesk_array_push(Doc(), Handle, Document.Own(item))); }

        public void Add(string text) { Add(Document.NewString(text)); }

        public void RemoveAt(int index) { Failure.Check(Native.vesk_array_remove(Doc(), Handle, Position(index, (ulong)Count))); }

        public IEnumerator<Node> GetEnumerator()
        {
            for (int i = 0; i < Count; i++) yield return Document.Wrap(Native.vesk_array_get(Doc(), Handle, (ulong)i));
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        // Orders every block below this list in place, by key.
        public void Order() { Native.vesk_node_order(Doc(), Handle); }
    }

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
