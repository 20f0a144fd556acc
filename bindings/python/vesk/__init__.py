"""vesk: read, edit and write vesk documents through libvesk_ffi.

    import vesk
    doc = vesk.Document.parse(text)      # or vesk.Document.load(path)
    doc.root["port"] = 8081              # stored as the text "8081"
    doc.root.node("port").comment = " raised"
    print(doc.dump(indent="    "))
    doc.save(path)                       # atomically
    settings = doc.to_python()           # plain dicts, lists and str

Blocks and keyed tables are mutable mappings, lists and tables sequences,
rows mappings of column to cell text. Texts come back as str: the library's
bytes decoded as UTF-8, every byte that is not UTF-8 kept as a surrogate
escape ("surrogateescape"), so writing such a str back gives the same bytes.
Arguments may be str (encoded the same way) or bytes; values (block entries,
list items, cells) may also be int, float or bool, stored as their text:
5 as "5", 2.5 as "2.5" (repr), True as "true", False as "false".

to_python() on a document or node gives plain dicts, lists and str; a
container node equals a plain value of the same content and, like list and
dict, is unhashable.

Failures: ParseError (a ValueError) for a text that is not a document;
KeyError, IndexError, TypeError and ValueError for refused edits; OSError
from load() and save() for a file that cannot be read or written;
MemoryError when the library runs out of memory.
"""

from ._document import Document
from ._errors import ParseError
from ._nodes import Array, Block, Node, String
from ._tables import KeyedTable, Row, Table

__all__ = ["Array", "Block", "Document", "KeyedTable", "Node", "ParseError", "Row", "String", "Table"]
