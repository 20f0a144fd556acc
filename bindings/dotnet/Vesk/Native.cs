// The C functions of libvesk_ffi this library calls, with the record types
// they exchange. "libvesk_ffi" resolves to libvesk_ffi.dll on Windows and
// libvesk_ffi.so on Linux, under Mono and .NET alike.
using System;
using System.Runtime.InteropServices;

namespace Vesk
{
    // A borrowed view of text in the document: valid until the next change
    // to the document, so it is copied at once (Utf8.FromView).
    [StructLayout(LayoutKind.Sequential)]
    internal struct VeskStr
    {
        public IntPtr Ptr;
        public ulong Len;
    }

    // Text the caller owns: released with vesk_owned_str_free.
    [StructLayout(LayoutKind.Sequential)]
    internal struct VeskOwnedStr
    {
        public IntPtr Ptr;
        public ulong Len;
    }

    // The 40-byte error record; a parse error has Line >= 1.
    [StructLayout(LayoutKind.Sequential)]
    internal struct VeskError
    {
        public int Code;
        public uint Line;
        public uint Column;
        public uint Reserved;
        public ulong Offset;
        public IntPtr Message;
        public ulong MessageLen;
    }

    internal static class Native
    {
        private const string Library = "libvesk_ffi";

        public const uint Ok = 0, Invalid = 1, NotFound = 2, WrongKind = 3, OutOfRange = 4;

        // Text arguments are byte arrays with an explicit length: any bytes,
        // NULs included, pinned for the duration of the call.
        [DllImport(Library)] public static extern uint vesk_ffi_abi_version();
        [DllImport(Library)] public static extern void vesk_owned_str_free(ref VeskOwnedStr s);
        [DllImport(Library)] public static extern void vesk_error_clear(ref VeskError err);

        [DllImport(Library)] public static extern DocumentHandle vesk_doc_new();
        [DllImport(Library)] public static extern void vesk_doc_free(IntPtr doc);
        [DllImport(Library)] public static extern uint vesk_doc_root(DocumentHandle doc);
        [DllImport(Library)] public static extern uint vesk_node_kind(DocumentHandle doc, uint node);

        [DllImport(Library)]
        public static extern DocumentHandle vesk_doc_parse(byte[] text, ulong len, byte[] sourceName, ref VeskError err);
        [DllImport(Library)]
        public static extern VeskOwnedStr vesk_doc_serialize(DocumentHandle doc, byte[] indent, ulong len, ref VeskError err);
        [DllImport(Library)]
        public static extern VeskOwnedStr vesk_node_serialize(DocumentHandle doc, uint node, byte[] indent, ulong len, ref VeskError err);
        [DllImport(Library)] public static extern VeskStr vesk_parse_error_code_name(uint code);

        [DllImport(Library)] public static extern VeskStr vesk_node_comment_get(DocumentHandle doc, uint node);
        [DllImport(Library)] public static extern uint vesk_node_comment_set(DocumentHandle doc, uint node, byte[] text, ulong len);
        [DllImport(Library)] public static extern VeskStr vesk_node_header_comment_get(DocumentHandle doc, uint node);
        [DllImport(Library)] public static extern uint vesk_node_header_comment_set(DocumentHandle doc, uint node, byte[] text, ulong len);
        [DllImport(Library)] public static extern VeskStr vesk_string_get(DocumentHandle doc, uint node);
        [DllImport(Library)] public static extern uint vesk_string_set(DocumentHandle doc, uint node, byte[] text, ulong len);

        [DllImport(Library)] public static extern ulong vesk_array_len(DocumentHandle doc, uint array);
        [DllImport(Library)] public static extern uint vesk_array_get(DocumentHandle doc, uint array, ulong pos);
        [DllImport(Library)] public static extern uint vesk_array_set(DocumentHandle doc, uint array, ulong pos, uint child);
        [DllImport(Library)] public static extern uint vesk_array_push(DocumentHandle doc, uint array, uint child);
        [DllImport(Library)] public static extern uint vesk_array_remove(DocumentHandle doc, uint array, ulong pos);

        [DllImport(Library)] public static extern ulong vesk_map_len(DocumentHandle doc, uint map);
        [DllImport(Library)] public static extern VeskStr vesk_map_key_at(DocumentHandle doc, uint map, ulong pos);
        [DllImport(Library)] public static extern uint vesk_map_value_at(DocumentHandle doc, uint map, ulong pos);
        [DllImport(Library)] public static extern uint vesk_map_get(DocumentHandle doc, uint map, byte[] key, ulong len);
        [DllImport(Library)] public static extern uint vesk_map_set(DocumentHandle doc, uint map, byte[] key, ulong len, uint child);
        [DllImport(Library)] public static extern uint vesk_map_remove(DocumentHandle doc, uint map, byte[] key, ulong len);

        [DllImport(Library)] public static extern ulong vesk_table_col_count(DocumentHandle doc, uint table);
        [DllImport(Library)] public static extern ulong vesk_table_row_count(DocumentHandle doc, uint table);
        [DllImport(Library)] public static extern ulong vesk_keyed_table_col_count(DocumentHandle doc, uint table);
        [DllImport(Library)] public static extern ulong vesk_keyed_table_row_count(DocumentHandle doc, uint table);
        [DllImport(Library)] public static extern ulong vesk_row_col_count(DocumentHandle doc, uint row);
        [DllImport(Library)] public static extern VeskStr vesk_table_col_name(DocumentHandle doc, uint table, ulong pos);
        [DllImport(Library)] public static extern VeskStr vesk_keyed_table_col_name(DocumentHandle doc, uint table, ulong pos);
        [DllImport(Library)] public static extern VeskStr vesk_keyed_table_row_key_at(DocumentHandle doc, uint table, ulong pos);
        [DllImport(Library)] public static extern VeskStr vesk_row_col_name_at(DocumentHandle doc, uint row, ulong pos);
        [DllImport(Library)] public static extern VeskStr vesk_row_col_value_at(DocumentHandle doc, uint row, ulong pos);
        [DllImport(Library)] public static extern uint vesk_table_row_at(DocumentHandle doc, uint table, ulong pos);
        [DllImport(Library)] public static extern uint vesk_keyed_table_row_at(DocumentHandle doc, uint table, ulong pos);
        [DllImport(Library)] public static extern uint vesk_keyed_table_row_get(DocumentHandle doc, uint table, byte[] key, ulong len);
        [DllImport(Library)] public static extern uint vesk_table_col_append(DocumentHandle doc, uint table, byte[] name, ulong len);
        [DllImport(Library)] public static extern uint vesk_keyed_table_col_append(DocumentHandle doc, uint table, byte[] name, ulong len);
        [DllImport(Library)] public static extern uint vesk_table_row_append(DocumentHandle doc, uint table, uint row);
        [DllImport(Library)] public static extern uint vesk_table_row_set(DocumentHandle doc, uint table, ulong pos, uint row);
        [DllImport(Library)] public static extern uint vesk_table_row_remove(DocumentHandle doc, uint table, ulong pos);
        [DllImport(Library)] public static extern uint vesk_keyed_table_row_set(DocumentHandle doc, uint table, byte[] key, ulong len, uint row);
        [DllImport(Library)] public static extern uint vesk_keyed_table_row_remove(DocumentHandle doc, uint table, byte[] key, ulong len);
        [DllImport(Library)]
        public static extern uint vesk_row_set(DocumentHandle doc, uint row, byte[] col, ulong colLen, byte[] value, ulong valueLen);
        [DllImport(Library)] public static extern uint vesk_row_remove(DocumentHandle doc, uint row, byte[] col, ulong len);

        [DllImport(Library)] public static extern uint vesk_new_string(DocumentHandle doc, byte[] text, ulong len);
        [DllImport(Library)] public static extern uint vesk_new_block(DocumentHandle doc);
        [DllImport(Library)] public static extern uint vesk_new_array(DocumentHandle doc);
        [DllImport(Library)] public static extern uint vesk_new_table(DocumentHandle doc);
        [DllImport(Library)] public static extern uint vesk_new_keyed_table(DocumentHandle doc);
        [DllImport(Library)] public static extern uint vesk_new_row(DocumentHandle doc);

        // Weight keys go as an array of NUL-terminated UTF-8 strings.
        [DllImport(Library)] public static extern void vesk_doc_order(DocumentHandle doc);
        [DllImport(Library)]
        public static extern void vesk_doc_order_weighted(DocumentHandle doc, IntPtr[] keys, float[] weights, ulong count);
        [DllImport(Library)] public static extern void vesk_node_order(DocumentHandle doc, uint node);
        [DllImport(Library)]
        public static extern void vesk_node_order_weighted(DocumentHandle doc, uint node, IntPtr[] keys, float[] weights, ulong count);
    }
}
