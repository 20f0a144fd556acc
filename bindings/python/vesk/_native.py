"""Loads libvesk_ffi and declares the C functions this package calls.

The library is looked for, in order: at the path in the environment
variable VESK_LIBRARY; beside this package (the file copied into the
package folder or its parent); on the system's library path.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import Optional, Union

# What the package takes as text (keys, comments, indents) and as a stored
# value; a bool is an int, so both count as numbers.
Text = Union[str, bytes]
Scalar = Union[str, bytes, int, float]
SCALARS = (str, bytes, bytearray, memoryview, int, float)

if sys.platform == "win32":
    _FILE_NAME = "libvesk_ffi.dll"
elif sys.platform == "darwin":
    _FILE_NAME = "libvesk_ffi.dylib"
else:
    _FILE_NAME = "libvesk_ffi.so"


class Str(ctypes.Structure):
    """A borrowed view: copied into Python bytes at once (see view)."""

    _fields_ = [("ptr", ctypes.c_void_p), ("len", ctypes.c_uint64)]


class OwnedStr(ctypes.Structure):
    _fields_ = [("ptr", ctypes.c_void_p), ("len", ctypes.c_uint64)]


class Error(ctypes.Structure):
    _fields_ = [
        ("code", ctypes.c_int32),
        ("line", ctypes.c_uint32),
        ("column", ctypes.c_uint32),
        ("reserved_", ctypes.c_uint32),
        ("offset", ctypes.c_uint64),
        ("message", ctypes.c_void_p),
        ("message_len", ctypes.c_uint64),
    ]


def _find() -> str:
    from_env = os.environ.get("VESK_LIBRARY")
    if from_env:
        return from_env
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in (here, os.path.dirname(here)):
        candidate = os.path.join(folder, _FILE_NAME)
        if os.path.exists(candidate):
            return candidate
    found = ctypes.util.find_library("vesk_ffi")
    if found:
        return found
    raise ImportError(
        "libvesk_ffi not found: set VESK_LIBRARY to its path, put "
        + _FILE_NAME + " beside the vesk package, or install it on the library path"
    )


lib = ctypes.CDLL(_find())

_doc = ctypes.c_void_p
_node = ctypes.c_uint32
_u64 = ctypes.c_uint64
_text = ctypes.c_char_p
_status = ctypes.c_uint32

# name: (result type, argument types)
_SIGNATURES = {
    "vesk_ffi_abi_version": (ctypes.c_uint32, []),
    "vesk_free": (None, [ctypes.c_void_p]),
    "vesk_owned_str_free": (None, [ctypes.POINTER(OwnedStr)]),
    "vesk_error_clear": (None, [ctypes.POINTER(Error)]),
    "vesk_doc_new": (_doc, []),
    "vesk_doc_free": (None, [_doc]),
    "vesk_doc_root": (_node, [_doc]),
    "vesk_node_kind": (ctypes.c_uint32, [_doc, _node]),
    "vesk_doc_parse": (_doc, [_text, _u64, _text, ctypes.POINTER(Error)]),
    "vesk_doc_serialize": (OwnedStr, [_doc, _text, _u64, ctypes.POINTER(Error)]),
    "vesk_node_serialize": (OwnedStr, [_doc, _node, _text, _u64, ctypes.POINTER(Error)]),
    "vesk_parse_error_code_name": (Str, [ctypes.c_uint32]),
    "vesk_node_comment_get": (Str, [_doc, _node]),
    "vesk_node_comment_set": (_status, [_doc, _node, _text, _u64]),
    "vesk_node_header_comment_get": (Str, [_doc, _node]),
    "vesk_node_header_comment_set": (_status, [_doc, _node, _text, _u64]),
    "vesk_string_get": (Str, [_doc, _node]),
    "vesk_string_set": (_status, [_doc, _node, _text, _u64]),
    "vesk_array_len": (_u64, [_doc, _node]),
    "vesk_array_get": (_node, [_doc, _node, _u64]),
    "vesk_array_set": (_status, [_doc, _node, _u64, _node]),
    "vesk_array_push": (_status, [_doc, _node, _node]),
    "vesk_array_remove": (_status, [_doc, _node, _u64]),
    "vesk_map_len": (_u64, [_doc, _node]),
    "vesk_map_key_at": (Str, [_doc, _node, _u64]),
    "vesk_map_value_at": (_node, [_doc, _node, _u64]),
    "vesk_map_get": (_node, [_doc, _node, _text, _u64]),
    "vesk_map_set": (_status, [_doc, _node, _text, _u64, _node]),
    "vesk_map_remove": (_status, [_doc, _node, _text, _u64]),
    "vesk_table_col_count": (_u64, [_doc, _node]),
    "vesk_table_row_count": (_u64, [_doc, _node]),
    "vesk_keyed_table_col_count": (_u64, [_doc, _node]),
    "vesk_keyed_table_row_count": (_u64, [_doc, _node]),
    "vesk_row_col_count": (_u64, [_doc, _node]),
    "vesk_table_col_name": (Str, [_doc, _node, _u64]),
    "vesk_keyed_table_col_name": (Str, [_doc, _node, _u64]),
    "vesk_keyed_table_row_key_at": (Str, [_doc, _node, _u64]),
    "vesk_row_col_name_at": (Str, [_doc, _node, _u64]),
    "vesk_row_col_value_at": (Str, [_doc, _node, _u64]),
    "vesk_row_get": (Str, [_doc, _node, _text, _u64]),
    "vesk_table_row_at": (_node, [_doc, _node, _u64]),
    "vesk_keyed_table_row_at": (_node, [_doc, _node, _u64]),
    "vesk_keyed_table_row_get": (_node, [_doc, _node, _text, _u64]),
    "vesk_table_col_append": (_status, [_doc, _node, _text, _u64]),
    "vesk_keyed_table_col_append": (_status, [_doc, _node, _text, _u64]),
    "vesk_table_row_append": (_status, [_doc, _node, _node]),
    "vesk_table_row_set": (_status, [_doc, _node, _u64, _node]),
    "vesk_table_row_remove": (_status, [_doc, _node, _u64]),
    "vesk_keyed_table_row_set": (_status, [_doc, _node, _text, _u64, _node]),
    "vesk_keyed_table_row_remove": (_status, [_doc, _node, _text, _u64]),
    "vesk_row_set": (_status, [_doc, _node, _text, _u64, _text, _u64]),
    "vesk_row_remove": (_status, [_doc, _node, _text, _u64]),
    "vesk_new_string": (_node, [_doc, _text, _u64]),
    "vesk_new_block": (_node, [_doc]),
    "vesk_new_array": (_node, [_doc]),
    "vesk_new_table": (_node, [_doc]),
    "vesk_new_keyed_table": (_node, [_doc]),
    "vesk_new_row": (_node, [_doc]),
    "vesk_doc_order": (None, [_doc]),
    "vesk_doc_order_weighted": (
        None, [_doc, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_float), _u64]),
    "vesk_node_order": (None, [_doc, _node]),
    "vesk_node_order_weighted": (
        None, [_doc, _node, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_float), _u64]),
}

for _name, (_result, _arguments) in _SIGNATURES.items():
    _function = getattr(lib, _name)
    _function.restype = _result
    _function.argtypes = _arguments

# Statuses and kinds, as in vesk.h.
OK, INVALID, NOT_FOUND, WRONG_KIND, OUT_OF_RANGE = 0, 1, 2, 3, 4
KIND_NONE, KIND_STRING, KIND_BLOCK, KIND_ARRAY, KIND_TABLE, KIND_KEYED_TABLE, KIND_ROW = 0, 2, 3, 4, 5, 6, 7


def view(s: Str) -> bytes:
    """Copies a borrowed view into bytes before any other call can end it.
    A view's pointer is never NULL and its length counts embedded NULs."""
    return ctypes.string_at(s.ptr, s.len) if s.len else b""


def take(owned: OwnedStr) -> Optional[bytes]:
    """Copies an owned text into bytes and releases it; None when NULL."""
    if not owned.ptr:
        return None
    try:
        return ctypes.string_at(owned.ptr, owned.len)
    finally:
        lib.vesk_owned_str_free(ctypes.byref(owned))


def encode(text: Text) -> bytes:
    """Text for the library: str as UTF-8 (surrogate escapes back to the bytes
    they stand for), bytes as they are."""
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError("expected str or bytes, got " + type(text).__name__)


def encode_value(value: Scalar) -> bytes:
    """A value to store as a string: text as encode() gives it, a bool as
    "true" or "false", an int in decimal and a float as repr() writes it
    ("2.5", "1e+100"), so that it reads back as the same number. int's and
    float's own repr are called so that subclasses (enums) write as numbers."""
    if isinstance(value, bool):
        return b"true" if value else b"false"
    if isinstance(value, int):
        return int.__repr__(value).encode("ascii")
    if isinstance(value, float):
        return float.__repr__(value).encode("ascii")
    if isinstance(value, (str, bytes, bytearray, memoryview)):
        return encode(value)
    raise TypeError("expected str, bytes, a number or a bool, got " + type(value).__name__)


def decode(data: bytes) -> str:
    """Text from the library: UTF-8, any other byte kept as a surrogate escape
    so that encode() gives the same bytes back."""
    return data.decode("utf-8", "surrogateescape")
