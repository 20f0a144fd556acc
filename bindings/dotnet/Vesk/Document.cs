// A vesk document: parse, load, write, order, and make nodes to attach.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;

namespace Vesk
{
    public sealed class Document : IDisposable
    {
        private readonly DocumentHandle handle;
        // Bumped when Order() rebuilds the document: nodes taken before then
        // hold handles that now name other nodes.
        private int generation;

        // An empty document.
        public Document() : this(Native.vesk_doc_new())
        {
            if (handle.IsInvalid) throw new OutOfMemoryException("vesk: out of memory");
        }

        private Document(DocumentHandle handle) { this.handle = handle; }

        // Parses UTF-8 text; sourceName prefixes error messages.
        public static Document Parse(string text, string sourceName = null)
        {
            return Parse(Utf8.Encode(text), sourceName);
        }

        // Parses any bytes. Throws ParseException, or OutOfMemoryException.
        public static Document Parse(byte[] text, string sourceName = null)
        {
            if (text == null) throw new ArgumentNullException("text");
            VeskError err = new VeskError();
            byte[] name = sourceName == null ? null : Utf8.EncodeTerminated(sourceName);
            DocumentHandle parsed = Native.vesk_doc_parse(text, (ulong)text.Length, name, ref err);
            if (parsed.IsInvalid)
            {
                parsed.Dispose();
                throw Failure.FromRecord(ref err);
            }
            return new Document(parsed);
        }

        // Parses the file, named by its path in error messages. Throws what
        // File.ReadAllBytes throws for a file that cannot be read, or
        // ParseException.
        public static Document Load(string path)
        {
            return Parse(File.ReadAllBytes(path), path);
        }

        public void Dispose() { handle.Dispose(); }

        internal DocumentHandle Live(int nodeGeneration)
        {
            if (handle.IsClosed) throw new ObjectDisposedException("Vesk.Document");
            if (nodeGeneration != generation)
                throw new InvalidOperationException("vesk: node from before Document.Order(); read it again from Root");
            return handle;
        }

        internal int Generation { get { return generation; } }

        public Block Root { get { return new Block(this, Native.vesk_doc_root(Live(generation))); } }

        // The whole document as canonical text, each level indented by
        // `indent`. Throws VeskException when a table row disagrees with its
        // columns.
        public string Dump(string indent = "\t") { return Utf8.Decode(DumpBytes(indent)); }

        public byte[] DumpBytes(string indent = "\t")
        {
            byte[] unit = Utf8.Encode(indent);
            VeskError err = new VeskError();
            return Written(Native.vesk_doc_serialize(Live(generation), unit, (ulong)unit.Length, ref err), ref err);
        }

        // Writes DumpBytes(indent) to the file so that a reader sees the old
        // text or the new one, never a mix: into a new file in the same
        // folder, flushed to disk, then put in the file's place. On failure
        // the file is as it was and the new file is removed. Throws what the
        // file functions throw (IOException, UnauthorizedAccessException,
        // DirectoryNotFoundException), or as DumpBytes does.
        public void Save(string path, string indent = "\t")
        {
            byte[] text = DumpBytes(indent);
            string full = Path.GetFullPath(path);
            string temporary = full + ".tmp-" + Guid.NewGuid().ToString("N");
            try
            {
                using (FileStream stream = new FileStream(temporary, FileMode.CreateNew, FileAccess.Write))
                {
                    stream.Write(text, 0, text.Length);
                    stream.Flush(true);
                }
                if (File.Exists(full)) File.Replace(temporary, full, null);
                else File.Move(temporary, full);
            }
            catch
            {
                try { File.Delete(temporary); } catch (IOException) { }
                throw;
            }
        }

        // Copies an owned text and releases it, or throws the record's failure.
        internal static byte[] Written(VeskOwnedStr owned, ref VeskError err)
        {
            if (owned.Ptr == IntPtr.Zero) throw Failure.FromRecord(ref err);
            try
            {
                return Utf8.Copy(owned.Ptr, owned.Len);
            }
            finally
            {
                Native.vesk_owned_str_free(ref owned);
            }
        }

        // Orders every block: strings before containers, then by key. The
        // document is rebuilt: nodes taken before stop working, and nodes not
        // attached are dropped.
        public void Order()
        {
            Native.vesk_doc_order(Live(generation));
            generation++;
        }

        // As Order(), by weight: heavier keys first, unlisted keys 0, equal
        // weights by key.
        public void Order(IDictionary<string, float> weights)
        {
            DocumentHandle doc = Live(generation);
            WithWeights(weights, (keys, values) => Native.vesk_doc_order_weighted(doc, keys, values, (ulong)keys.Length));
            generation++;
        }

        // Hands the weights to `order` as NUL-terminated keys in unmanaged
        // memory and floats, releasing the keys afterwards.
        internal static void WithWeights(IDictionary<string, float> weights, Action<IntPtr[], float[]> order)
        {
            IntPtr[] keys = new IntPtr[weights.Count];
            float[] values = new float[weights.Count];
            try
            {
                int i = 0;
                foreach (KeyValuePair<string, float> pair in weights)
                {
                    byte[] key = Utf8.EncodeTerminated(pair.Key);
                    keys[i] = Marshal.AllocHGlobal(key.Length);
                    Marshal.Copy(key, 0, keys[i], key.Length);
                    values[i++] = pair.Value;
                }
                order(keys, values);
            }
            finally
            {
                foreach (IntPtr key in keys) Marshal.FreeHGlobal(key);
            }
        }

        // Free-standing nodes, owned by the document until a setter attaches them.
        public StringNode NewString(string text)
        {
            byte[] bytes = Utf8.Encode(text);
            return new StringNode(this, Failure.Made(Native.vesk_new_string(Live(generation), bytes, (ulong)bytes.Length)));
        }

        public Block NewBlock() { return new Block(this, Failure.Made(Native.vesk_new_block(Live(generation)))); }

        public ArrayNode NewArray() { return new ArrayNode(this, Failure.Made(Native.vesk_new_array(Live(generation)))); }

        public Table NewTable(params string[] columns)
        {
            Table table = new Table(this, Failure.Made(Native.vesk_new_table(Live(generation))));
            foreach (string column in columns) table.AddColumn(column);
            return table;
        }

        // A keyed table with the columns after `key`.
        public KeyedTable NewKeyedTable(params string[] columns)
        {
            KeyedTable table = new KeyedTable(this, Failure.Made(Native.vesk_new_keyed_table(Live(generation))));
            foreach (string column in columns) table.AddColumn(column);
            return table;
        }

        // A row with the cells in the given order.
        public Row NewRow(IEnumerable<KeyValuePair<string, string>> cells)
        {
            Row row = new Row(this, Failure.Made(Native.vesk_new_row(Live(generation))));
            foreach (KeyValuePair<string, string> cell in cells) row[cell.Key] = cell.Value;
            return row;
        }

        // The node object of a handle's kind; null for handle 0.
        internal Node Wrap(uint node)
        {
            switch ((NodeKind)Native.vesk_node_kind(Live(generation), node))
            {
                case NodeKind.None: return node == 0 ? null : new Node(this, node);
                case NodeKind.String: return new StringNode(this, node);
                case NodeKind.Block: return new Block(this, node);
                case NodeKind.Array: return new ArrayNode(this, node);
                case NodeKind.Table: return new Table(this, node);
                case NodeKind.KeyedTable: return new KeyedTable(this, node);
                default: return new Row(this, node);
            }
        }

        // The handle of a node to attach: it must belong to this document.
        internal uint Own(Node node)
        {
            if (node == null) throw new ArgumentNullException("node");
            if (node.Document != this) throw new ArgumentException("vesk: the node belongs to another document");
            node.Doc();
            return node.Handle;
        }
    }
}
