// UTF-8 both ways. Text handed to the library is encoded as UTF-8 (a lone
// surrogate becomes U+FFFD); text read back is decoded as UTF-8, so a byte
// sequence that is not UTF-8 reads as U+FFFD: use the byte[] members
// (Document.Parse(byte[]), DumpBytes, StringNode.Bytes) to keep every byte.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Vesk
{
    internal static class Utf8
    {
        private static readonly byte[] Empty = new byte[0];

        public static byte[] Encode(string text)
        {
            if (text == null) throw new ArgumentNullException("text");
            return Encoding.UTF8.GetBytes(text);
        }

        // A NUL-terminated copy, for source names and weight keys.
        public static byte[] EncodeTerminated(string text)
        {
            return Encoding.UTF8.GetBytes(text + "\0");
        }

        public static byte[] Copy(IntPtr ptr, ulong len)
        {
            if (len == 0) return Empty;
            byte[] bytes = new byte[checked((int)len)];
            Marshal.Copy(ptr, bytes, 0, bytes.Length);
            return bytes;
        }

        public static byte[] FromView(VeskStr view) { return Copy(view.Ptr, view.Len); }

        public static string Decode(byte[] bytes) { return Encoding.UTF8.GetString(bytes); }

        public static string Decode(VeskStr view) { return Decode(FromView(view)); }
    }
}
