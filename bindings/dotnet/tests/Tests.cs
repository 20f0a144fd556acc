// Tests of the C# binding against the built libvesk_ffi. Usage:
// Tests.exe DATA_DIR, where DATA_DIR holds service.vesk and service.edited.
// Prints one line per failure and ends with "N passed, M failed".
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using Vesk;

internal static class Tests
{
    private static int passed, failed;

    private static void Test(string name, Action body)
    {
        try
        {
            body();
            passed++;
        }
        catch (Exception e)
        {
            failed++;
            Console.WriteLine("FAILED " + name + ": " + e.GetType().Name + ": " + e.Message);
        }
    }

    private static void Equal<T>(T expected, T actual, string what = "value")
    {
        if (!EqualityComparer<T>.Default.Equals(expected, actual))
            throw new Exception(what + ": expected <" + expected + ">, got <" + actual + ">");
    }

    private static void True(bool condition, string what)
    {
        if (!condition) throw new Exception(what);
    }

    // Runs the action and checks that it throws exactly TException.
    private static TException Throws<TException>(Action action) where TException : Exception
    {
        try
        {
            action();
        }
        catch (Exception e)
        {
            if (e.GetType() == typeof(TException)) return (TException)e;
            throw new Exception("expected " + typeof(TException).Name + ", got " + e.GetType().Name + ": " + e.Message);
        }
        throw new Exception("expected " + typeof(TException).Name + ", nothing thrown");
    }

    [DllImport("libvesk_ffi")]
    private static extern uint vesk_row_remove(IntPtr doc, uint row, byte[] col, ulong len);

    // Removes a row's cell through the C interface, as the binding refuses
    // to: the way to a table whose row disagrees with its columns.
    private static void RemoveCellBehindTheBinding(Document doc, Row row, string column)
    {
        SafeHandle handle = (SafeHandle)typeof(Document).GetField("handle", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(doc);
        byte[] name = Encoding.UTF8.GetBytes(column);
        Equal(0u, vesk_row_remove(handle.DangerousGetHandle(), row.Handle, name, (ulong)name.Length), "status");
    }

    private static Dictionary<string, string> Cells(params string[] pairs)
    {
        var cells = new Dictionary<string, string>();
        for (int i = 0; i < pairs.Length; i += 2) cells.Add(pairs[i], pairs[i + 1]);
        return cells;
    }

    private const string Text = "name svc\n\nupstream {\n  primary db1\n}\n\nfeatures [\n  audit\n  tracing\n]\n\n"
                                + "staff [\n  name role\n  Ann owner\n  Bo oncall\n]\n\nquotas [\n  key reads\n  free 100\n]\n";

    private static int Main(string[] args)
    {
        string data = args[0];
        string service = Path.Combine(data, "service.vesk");
        string edited = File.ReadAllText(Path.Combine(data, "service.edited"), new UTF8Encoding(false));

        Test("service edits write back as the C interface does", () =>
        {
            using (Document doc = Document.Load(service))
            {
                Block root = doc.Root;
                root.Set("port", "8081");
                root["region"].Comment = "Moved with the balancer.";
                ((StringNode)((ArrayNode)root["features"])[1]).Value = "rate limits v2";
                ((Table)root["staff"])[1]["phone"] = "+1 555 0199";
                Equal(edited, doc.Dump("    "));
                Equal(edited, Document.Parse(edited).Dump("    "), "read back");
            }
        });

        Test("service reads as .NET values", () =>
        {
            using (Document doc = Document.Load(service))
            {
                Block root = doc.Root;
                Equal("name port region upstream features staff quotas notes", string.Join(" ", root.Keys));
                Equal("line one\nline \"two\"\ttabbed", root.GetString("notes"));
                Equal("2.5 s", ((Block)((Block)root["upstream"])["pool"]).GetString("timeout"));
                ArrayNode features = (ArrayNode)root["features"];
                Equal("audit,rate limits,tracing", string.Join(",", features.Select(n => ((StringNode)n).Value)));
                Equal("switched on in March", features[0].Comment);
                Table staff = (Table)root["staff"];
                Equal("name role phone", string.Join(" ", staff.Columns));
                Equal("who to call", staff.HeaderComment);
                Equal("Chloé", staff[2]["name"]);
                Equal("on call this week", staff[1].Comment);
                Equal("name=Ann role=owner phone=+1 555 0100",
                      string.Join(" ", staff.First().Select(c => c.Key + "=" + c.Value)));
                KeyedTable quotas = (KeyedTable)root["quotas"];
                Equal("reads writes", string.Join(" ", quotas.Columns));
                Equal("free:10 pro:1000", string.Join(" ", quotas.Select(p => p.Key + ":" + p.Value["writes"])));
                Equal(NodeKind.Block, root["upstream"].Kind);
            }
        });

        Test("parse errors carry their position", () =>
        {
            var cases = new[]
            {
                new { Text = "a 1\nb {\n", Name = "UnexpectedEOF", Line = 3u, Column = 1u, Offset = 8ul },
                new { Text = "a 1\n  a 2\n", Name = "DuplicateKey", Line = 2u, Column = 3u, Offset = 6ul },
                new { Text = "t [\n  x y\n  1\n]\n", Name = "RaggedRow", Line = 3u, Column = 3u, Offset = 12ul },
                new { Text = "k\n", Name = "UnexpectedToken", Line = 1u, Column = 2u, Offset = 1ul },
            };
            foreach (var c in cases)
            {
                ParseException e = Throws<ParseException>(() => Document.Parse(c.Text, "conf.vesk"));
                Equal(c.Name, e.CodeName, c.Name);
                Equal(c.Line, e.Line, c.Name + " line");
                Equal(c.Column, e.Column, c.Name + " column");
                Equal(c.Offset, e.Offset, c.Name + " offset");
                True(e.Message.StartsWith("conf.vesk:" + c.Line + ":" + c.Column + ": error: "), e.Message);
            }
            Equal("conf.vesk:2:3: error: duplicate key 'a'\n    a 2\n    ^",
                  Throws<ParseException>(() => Document.Parse("a 1\n  a 2\n", "conf.vesk")).Message);
        });

        Test("load failures", () =>
        {
            string dir = Path.Combine(Path.GetTempPath(), "vesk-cs-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dir);
            try
            {
                Throws<FileNotFoundException>(() => Document.Load(Path.Combine(dir, "missing.vesk")));
                string bad = Path.Combine(dir, "bad.vesk");
                File.WriteAllText(bad, "a [\n  b {\n");
                ParseException e = Throws<ParseException>(() => Document.Load(bad));
                Equal("NestedBlock", e.CodeName);
                True(e.Message.StartsWith(bad + ":2:"), e.Message);
            }
            finally
            {
                Directory.Delete(dir, true);
            }
        });

        Test("bytes survive: NULs and text that is not UTF-8", () =>
        {
            byte[] raw = Encoding.UTF8.GetBytes("b \"x y\"\n");
            raw[3] = 0xff;
            using (Document doc = Document.Parse(raw))
            {
                Equal(0xff, (int)((StringNode)doc.Root["b"]).Bytes[0]);
                Equal("\uFFFD y", doc.Root.GetString("b"), "decoded");
                doc.Root.Set("nul", "a\0b");
                Equal("a\0b", doc.Root.GetString("nul"));
                using (Document again = Document.Parse(doc.DumpBytes()))
                {
                    Equal("a\0b", again.Root.GetString("nul"), "read back");
                    True(((StringNode)again.Root["b"]).Bytes.SequenceEqual(((StringNode)doc.Root["b"]).Bytes), "0xff kept");
                }
            }
        });

        Test("builds a document from constructors", () =>
        {
            using (Document doc = new Document())
            {
                Block root = doc.Root;
                root.Set("name", "svc");
                root["name"].Comment = "the name";
                root.Set("name", "svc 2");
                Block limits = doc.NewBlock();
                limits.Set("cpu", "2");
                root["limits"] = limits;
                ArrayNode hosts = doc.NewArray();
                hosts.Add("alpha");
                hosts.Add(doc.NewString("beta"));
                hosts.HeaderComment = "hosts";
                root["hosts"] = hosts;
                Table staff = doc.NewTable("name", "role");
                staff.Add(doc.NewRow(new Dictionary<string, string> { { "name", "Ann" }, { "role", "owner" } }));
                staff.Add(doc.NewRow(new Dictionary<string, string> { { "name", "Bo" }, { "role", "x" } }));
                staff[1] = doc.NewRow(new Dictionary<string, string> { { "name", "Cy" }, { "role", "oncall" } });
                staff[0].Comment = "boss";
                root["staff"] = staff;
                KeyedTable quotas = doc.NewKeyedTable("reads");
                quotas["free"] = doc.NewRow(new Dictionary<string, string> { { "reads", "100" } });
                root["quotas"] = quotas;
                Equal("# the name\nname \"svc 2\"\n\nlimits {\n cpu 2\n}\n\nhosts [\n # hosts\n alpha\n beta\n]\n\n"
                      + "staff [\n name role\n # boss\n Ann owner\n Cy oncall\n]\n\nquotas [\n key reads\n free 100\n]\n",
                      doc.Dump(" "));
            }
        });

        Test("empty values, cells and keys are kept", () =>
        {
            using (Document doc = new Document())
            {
                Block root = doc.Root;
                root.Set("text", "");
                root["list"] = doc.NewArray();
                root["block"] = doc.NewBlock();
                ArrayNode items = doc.NewArray();
                items.Add("");
                items.Add(doc.NewArray());
                items.Add(doc.NewBlock());
                root["items"] = items;
                Table staff = doc.NewTable("name", "role");
                staff.Add(doc.NewRow(new Dictionary<string, string> { { "name", "Ann" }, { "role", "" } }));
                staff.Add(doc.NewRow(new Dictionary<string, string> { { "name", "" }, { "role", "" } }));
                root["staff"] = staff;
                KeyedTable quotas = doc.NewKeyedTable("reads");
                quotas[""] = doc.NewRow(new Dictionary<string, string> { { "reads", "" } });
                root["quotas"] = quotas;
                string expected = "text \"\"\n\nlist []\n\nblock {\n}\n\nitems [\n \"\"\n []\n {\n }\n]\n\n"
                                  + "staff [\n name role\n Ann \"\"\n \"\" \"\"\n]\n\nquotas [\n key reads\n \"\" \"\"\n]\n";
                Equal(expected, doc.Dump(" "));
                using (Document again = Document.Parse(expected))
                {
                    Equal(expected, again.Dump(" "));
                    Equal("", ((Table)again.Root["staff"])[0]["role"]);
                    Equal(2, ((Table)again.Root["staff"]).Count);
                    Equal("", ((KeyedTable)again.Root["quotas"])[""]["reads"]);
                }
            }
        });

        Test("save replaces the file whole", () =>
        {
            string dir = Path.Combine(Path.GetTempPath(), "vesk_save_" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dir);
            try
            {
                string file = Path.Combine(dir, "app.vesk");
                File.WriteAllText(file, "old text\n");
                using (Document doc = Document.Parse("a {\nb 1\n}\n"))
                {
                    doc.Save(file, "  ");
                    Equal("a {\n  b 1\n}\n", File.ReadAllText(file));
                    using (Document again = Document.Load(file)) Equal("a {\n\tb 1\n}\n", again.Dump());
                    Throws<DirectoryNotFoundException>(() => doc.Save(Path.Combine(dir, "missing", "app.vesk")));
                }
                Equal(1, Directory.GetFiles(dir).Length, "files in the folder");
            }
            finally
            {
                Directory.Delete(dir, true);
            }
        });

        Test("containers edit as collections", () =>
        {
            using (Document doc = Document.Parse(Text))
            {
                Block root = doc.Root;
                Equal(5, root.Count);
                True(root.ContainsKey("staff") && !root.ContainsKey("absent"), "ContainsKey");
                Node absent;
                True(!root.TryGetValue("absent", out absent) && absent == null, "TryGetValue");
                ArrayNode features = (ArrayNode)root["features"];
                features.Add("audit 2");
                features.RemoveAt(0);
                Equal("tracing,audit 2", string.Join(",", features.Select(n => ((StringNode)n).Value)));
                Table staff = (Table)root["staff"];
                staff.RemoveAt(1);
                staff[0]["role"] = "boss";
                staff[0]["role"] = "owner";
                Row free = doc.NewRow(Cells("role", "boss"));
                True(free.Remove("role") && !free.Remove("role"), "Row.Remove");
                KeyedTable quotas = (KeyedTable)root["quotas"];
                quotas["pro"] = doc.NewRow(new Dictionary<string, string> { { "reads", "1000" } });
                True(quotas.Remove("free") && !quotas.Remove("free"), "KeyedTable.Remove");
                True(quotas.ContainsKey("pro"), "KeyedTable.ContainsKey");
                True(root.Remove("upstream") && !root.Remove("upstream"), "Block.Remove");
                Equal("name svc\n\nfeatures [\n  tracing\n  \"audit 2\"\n]\n\nstaff [\n  name role\n  Ann owner\n]\n\n"
                      + "quotas [\n  key reads\n  pro 1000\n]\n", doc.Dump("  "));
            }
        });

        Test("refused edits throw and change nothing", () =>
        {
            using (Document doc = Document.Parse(Text))
            using (Document other = new Document())
            {
                Block root = doc.Root;
                Table staff = (Table)root["staff"];
                ArrayNode features = (ArrayNode)root["features"];
                KeyedTable quotas = (KeyedTable)root["quotas"];
                Throws<KeyNotFoundException>(() => { var x = root["absent"]; });
                Throws<KeyNotFoundException>(() => { var x = quotas["team"]; });
                Throws<KeyNotFoundException>(() => { var x = staff[0]["phone"]; });
                Throws<ArgumentOutOfRangeException>(() => { var x = features[2]; });
                Throws<ArgumentOutOfRangeException>(() => { var x = features[-1]; });
                Throws<ArgumentOutOfRangeException>(() => features[2] = doc.NewString("x"));
                Throws<ArgumentOutOfRangeException>(() => features.RemoveAt(2));
                Throws<ArgumentOutOfRangeException>(() => { var x = staff[2]; });
                Throws<ArgumentOutOfRangeException>(() => staff.RemoveAt(2));
                Throws<InvalidCastException>(() => root.GetString("upstream"));
                Throws<InvalidOperationException>(() => features.Add(root["upstream"]));
                Throws<InvalidOperationException>(() => root["me"] = root);
                Throws<InvalidOperationException>(() => ((Block)root["upstream"])["me"] = root["upstream"]);
                Throws<InvalidOperationException>(() => quotas["x"] = staff[0]);
                Throws<ArgumentException>(() => root["x"] = other.NewBlock());
                Throws<ArgumentNullException>(() => root.Set("x", null));
                Equal(Text, doc.Dump("  "));
            }
        });

        Test("writing a row that disagrees with its table throws", () =>
        {
            using (Document doc = new Document())
            {
                Table t = doc.NewTable("a", "b");
                t.Add(doc.NewRow(new Dictionary<string, string> { { "a", "1" }, { "b", "0" } }));
                doc.Root["t"] = t;
                RemoveCellBehindTheBinding(doc, t[0], "b");
                True(Throws<VeskException>(() => doc.Dump()).Message.StartsWith("exception: "), "message");
                Throws<VeskException>(() => t.Dump());
                t[0]["b"] = "2";
                Equal("t [\n a b\n 1 2\n]\n", doc.Dump(" "));
            }
        });

        Test("rows keep to their table, and a refused edit changes nothing", () =>
        {
            const string rows = "staff [\n name role\n Ann owner\n Bo oncall\n]\n\nlimits [\n key rps burst\n full 10 20\n]\n";
            // Each edit, the exception it throws (null: the edit is taken),
            // and words of the message, or of the text after the edit.
            var cases = new List<Tuple<string, Action<Block>, Type, string>>
            {
                Tuple.Create<string, Action<Block>, Type, string>("set unknown cell", r => ((Table)r["staff"])[1]["email"] = "x",
                    typeof(ArgumentException), "row 1 of table 'staff' has no column 'email' (its columns: name, role)"),
                Tuple.Create<string, Action<Block>, Type, string>("set unknown keyed cell", r => ((KeyedTable)r["limits"])["full"]["c"] = "3",
                    typeof(ArgumentException), "row 'full' of table 'limits' has no column 'c'"),
                Tuple.Create<string, Action<Block>, Type, string>("delete a cell", r => ((Table)r["staff"])[1].Remove("role"),
                    typeof(InvalidOperationException), "row 1 of table 'staff' must keep its cell 'role': every row carries every column"),
                Tuple.Create<string, Action<Block>, Type, string>("append missing a column", r => ((Table)r["staff"]).Add(Cells("name", "Cy")),
                    typeof(ArgumentException), "row 2 of table 'staff' lacks column 'role'"),
                Tuple.Create<string, Action<Block>, Type, string>("append with an extra column",
                    r => ((Table)r["staff"]).Add(Cells("name", "Cy", "role", "x", "email", "e")),
                    typeof(ArgumentException), "row 2 of table 'staff' has no column 'email'"),
                Tuple.Create<string, Action<Block>, Type, string>("set a Row missing a column",
                    r => ((Table)r["staff"])[0] = r.Document.NewRow(Cells("role", "x")),
                    typeof(ArgumentException), "row 0 of table 'staff' lacks column 'name'"),
                Tuple.Create<string, Action<Block>, Type, string>("keyed new row missing a column",
                    r => ((KeyedTable)r["limits"])["partial"] = r.Document.NewRow(Cells("rps", "1")),
                    typeof(ArgumentException), "row 'partial' of table 'limits' lacks column 'burst'"),
                Tuple.Create<string, Action<Block>, Type, string>("keyed row with an extra column",
                    r => ((KeyedTable)r["limits"]).Set("full", Cells("rps", "1", "burst", "2", "x", "3")),
                    typeof(ArgumentException), "row 'full' of table 'limits' has no column 'x'"),
                Tuple.Create<string, Action<Block>, Type, string>("fill appends", r => ((Table)r["staff"]).Add(Cells("name", "Cy"), ""),
                    null, "staff [\n name role\n Ann owner\n Bo oncall\n Cy \"\"\n]"),
                Tuple.Create<string, Action<Block>, Type, string>("fill sets a keyed row", r => ((KeyedTable)r["limits"]).Set("partial", Cells("rps", "1"), ""),
                    null, "limits [\n key rps burst\n full 10 20\n partial 1 \"\"\n]"),
                Tuple.Create<string, Action<Block>, Type, string>("add a column to a table with rows", r => ((Table)r["staff"]).AddColumn("email"),
                    typeof(ArgumentException), "row 0 of table 'staff' would lack the new column 'email'"),
                Tuple.Create<string, Action<Block>, Type, string>("add a column to a keyed table with rows", r => ((KeyedTable)r["limits"]).AddColumn("x"),
                    typeof(ArgumentException), "row 'full' of table 'limits' would lack the new column 'x'"),
                Tuple.Create<string, Action<Block>, Type, string>("fill adds a column", r => ((KeyedTable)r["limits"]).AddColumn("x", "0"),
                    null, "limits [\n key rps burst x\n full 10 20 0\n]"),
                Tuple.Create<string, Action<Block>, Type, string>("set a known cell", r => ((Table)r["staff"])[0]["role"] = "lead",
                    null, "staff [\n name role\n Ann lead\n Bo oncall\n]"),
            };
            foreach (var c in cases)
            {
                using (Document doc = Document.Parse(rows))
                {
                    string before = doc.Dump(" ");
                    if (c.Item3 == null)
                    {
                        c.Item2(doc.Root);
                        True(doc.Dump(" ").Contains(c.Item4), c.Item1 + ": " + doc.Dump(" "));
                        continue;
                    }
                    Exception thrown = null;
                    try { c.Item2(doc.Root); }
                    catch (Exception e) { thrown = e; }
                    True(thrown != null && thrown.GetType() == c.Item3, c.Item1 + ": threw " + (thrown == null ? "nothing" : thrown.GetType().Name));
                    True(thrown.Message.Contains(c.Item4), c.Item1 + ": message " + thrown.Message);
                    Equal(before, doc.Dump(" "), c.Item1);
                }
            }
        });

        Test("a table without columns takes the first row's; a free row any cell", () =>
        {
            using (Document doc = new Document())
            {
                Row row = doc.NewRow(Cells("a", "1"));
                row["b"] = "2";
                row.Remove("a");
                Table t = doc.NewTable();
                t.Add(row);
                doc.Root["t"] = t;
                Equal("b", string.Join(" ", t.Columns));
                KeyedTable k = doc.NewKeyedTable();
                k.Set("r", Cells("x", "1"));
                doc.Root["k"] = k;
                Equal("x", string.Join(" ", k.Columns));
                True(Throws<ArgumentException>(() => row["c"] = "3").Message.Contains("row 0 of the table has no column 'c'"), "message");
                Equal("t [\n b\n 2\n]\n\nk [\n key x\n r 1\n]\n", doc.Dump(" "));
            }
        });

        Test("order, and nodes of a disposed or reordered document", () =>
        {
            Document doc = Document.Parse("b {\n  z 1\n  y 2\n}\nc 3\na 4\n");
            Block b = (Block)doc.Root["b"];
            doc.Order();
            Equal("a 4\nc 3\n\nb {\n y 2\n z 1\n}\n", doc.Dump(" "));
            Throws<InvalidOperationException>(() => b.Count.ToString());
            doc.Order(new Dictionary<string, float> { { "c", 2f }, { "b", 1f } });
            Equal("c b a", string.Join(" ", doc.Root.Keys));
            b = (Block)doc.Root["b"];
            b.Order(new Dictionary<string, float> { { "y", 1f } });
            Equal("z y", string.Join(" ", b.Keys));
            b.Order();
            Equal("y z", string.Join(" ", b.Keys));
            doc.Dispose();
            Throws<ObjectDisposedException>(() => b.Count.ToString());
            Throws<ObjectDisposedException>(() => doc.Dump());
            doc.Dispose();
        });

        Test("released nodes read as nothing", () =>
        {
            using (Document doc = Document.Parse(Text))
            {
                Block upstream = (Block)doc.Root["upstream"];
                doc.Root.Remove("upstream");
                Equal(NodeKind.None, upstream.Kind);
                Throws<ArgumentException>(() => upstream["primary"] = doc.NewString("db9"));
            }
        });

        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
