// What failures throw: ParseException for a text that is not a document,
// VeskException for a document that cannot be written, and the usual .NET
// exceptions for refused edits.
using System;
using System.Collections.Generic;

namespace Vesk
{
    public class VeskException : Exception
    {
        public VeskException(string message) : base(message) { }
    }

    // Message is the rendered text: "[name:]line:column: error: ...", the
    // source line and a caret. Line and Column count from 1 (the column in
    // bytes); Offset is the byte offset of the offending token.
    public sealed class ParseException : VeskException
    {
        public ParseException(string message, int code, uint line, uint column, ulong offset) : base(message)
        {
            Code = code;
            Line = line;
            Column = column;
            Offset = offset;
        }

        public int Code { get; private set; }
        public uint Line { get; private set; }
        public uint Column { get; private set; }
        public ulong Offset { get; private set; }

        // The code's name, such as "DuplicateKey".
        public string CodeName { get { return Utf8.Decode(Native.vesk_parse_error_code_name((uint)Code)); } }
    }

    internal static class Failure
    {
        // Throws the exception of a status other than VESK_OK.
        public static void Check(uint status)
        {
            switch (status)
            {
                case Native.Ok: return;
                case Native.NotFound: throw new KeyNotFoundException("vesk: key or column not found");
                case Native.WrongKind: throw new ArgumentException("vesk: node of the wrong kind");
                case Native.OutOfRange: throw new ArgumentOutOfRangeException("pos", "vesk: position out of range");
                default:
                    throw new InvalidOperationException("vesk: node already attached, the root, the container itself "
                                                        + "or one of its ancestors, or out of memory");
            }
        }

        // The exception for a filled error record, which is cleared. A parse
        // error is the one with Line >= 1; lack of memory comes as
        // "exception: std::bad_alloc" or with no message at all.
        public static Exception FromRecord(ref VeskError err)
        {
            string message = err.Message == IntPtr.Zero ? null : Utf8.Decode(Utf8.Copy(err.Message, err.MessageLen));
            VeskError record = err;
            Native.vesk_error_clear(ref err);
            if (record.Line >= 1) return new ParseException(message, record.Code, record.Line, record.Column, record.Offset);
            if (message == null || message == "exception: std::bad_alloc") return new OutOfMemoryException(message);
            return new VeskException(message);
        }

        public static uint Made(uint handle)
        {
            if (handle == 0) throw new OutOfMemoryException("vesk: out of memory");
            return handle;
        }
    }
}
