// A list as an enumerable of nodes with an integer indexer.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Vesk
{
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
}
