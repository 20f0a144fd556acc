// Node objects: a document and a handle, typed by the node's kind. They own
// nothing and copy every text out of the library as they read it, so no
// object outlives its text. A node object stops working once its document
// is disposed (ObjectDisposedException) or reordered by Document.Order()
// (InvalidOperationException).
using System;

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
}
