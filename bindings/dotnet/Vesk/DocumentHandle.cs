// Owns one vesk_doc*: freed once, when disposed or finalized.
using System;
using System.Runtime.InteropServices;

namespace Vesk
{
    internal sealed class DocumentHandle : SafeHandle
    {
        // Called by the marshaller for a function returning a document.
        private DocumentHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.vesk_doc_free(handle);
            return true;
        }
    }
}
