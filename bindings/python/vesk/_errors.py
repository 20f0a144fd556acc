"""Exceptions, and the turning of the library's failures into them."""

from __future__ import annotations

import ctypes
from typing import NoReturn

from ._native import INVALID, NOT_FOUND, OUT_OF_RANGE, WRONG_KIND, Error, decode, lib, view


class ParseError(ValueError):
    """A text that is not a vesk document.

    str() of it is the rendered message: "[name:]line:column: error: ...",
    then the source line and a caret under the offending token. `line` and
    `column` count from 1 (the column in bytes), `offset` is the byte offset
    of the token, `code` the error's number and `code_name` its name, such
    as "DuplicateKey".
    """

    def __init__(self, message: str, code: int, line: int, column: int, offset: int) -> None:
        super().__init__(message)
        self.message = message
        self.code = code
        self.line = line
        self.column = column
        self.offset = offset

    @property
    def code_name(self) -> str:
        return decode(view(lib.vesk_parse_error_code_name(self.code)))


def raise_from_record(err: Error) -> NoReturn:
    """Raises the failure held in a filled error record, clearing it. A parse
    error is the one with line >= 1; lack of memory comes as
    "exception: std::bad_alloc" or with no message at all."""
    message = decode(ctypes.string_at(err.message, err.message_len)) if err.message else None
    code, line, column, offset = err.code, err.line, err.column, err.offset
    lib.vesk_error_clear(ctypes.byref(err))
    if line >= 1:
        raise ParseError(message, code, line, column, offset)
    if message is None or message == "exception: std::bad_alloc":
        raise MemoryError(message or "vesk: out of memory")
    raise ValueError(message)


_STATUS_ERRORS = {
    INVALID: (ValueError, "node already attached, the root, the container itself or one of its"
                          " ancestors, or out of memory"),
    NOT_FOUND: (KeyError, "key not found"),
    WRONG_KIND: (TypeError, "node of the wrong kind"),
    OUT_OF_RANGE: (IndexError, "position out of range"),
}


def check(status: int) -> None:
    """Raises the exception of a status other than VESK_OK."""
    if status:
        kind, message = _STATUS_ERRORS.get(status, (ValueError, "status %d" % status))
        raise kind(message)
