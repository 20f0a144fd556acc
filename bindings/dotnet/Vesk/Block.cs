// A block as an enumerable of entries with a string indexer.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Vesk
{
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
            value = Named(Document.Wrap(Native.vesk_map_get(Doc(), Handle, k, (ulong)k.Length)), key);
            return value != null;
        }

        // A table read under the key names it so in error messages.
        private static Node Named(Node value, string key)
        {
            TabularNode table = value as TabularNode;
            if (table != null) table.Name = key;
            return value;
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
                yield return new KeyValuePair<string, Node>(key, Named(Document.Wrap(Native.vesk_map_value_at(Doc(), Handle, (ulong)i)), key));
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
}
