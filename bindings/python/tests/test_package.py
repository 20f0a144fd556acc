"""The package is typed: py.typed, and annotations on the public API."""

import inspect
import os
import typing

import pytest

import vesk


def test_the_package_is_marked_typed():
    marker = os.path.join(os.path.dirname(vesk.__file__), "py.typed")
    assert os.path.isfile(marker) and os.path.getsize(marker) == 0


# Methods a mapping or sequence gets from collections.abc, typed there.
INHERITED = {"get", "keys", "items", "values", "pop", "popitem", "clear", "update", "setdefault",
             "index", "count", "__reversed__"}


def _public_functions(cls):
    for name, member in vars(cls).items():
        if name.startswith("_") and not (name.startswith("__") and name.endswith("__")):
            continue
        if name in INHERITED or name in ("__slots__", "__doc__", "__module__",
                                         "__abstractmethods__", "__parameters__", "__orig_bases__"):
            continue
        if isinstance(member, property):
            yield name, member.fget
            if member.fset is not None:
                yield name + " setter", member.fset
        elif isinstance(member, (classmethod, staticmethod)):
            yield name, member.__func__
        elif inspect.isfunction(member):
            yield name, member


@pytest.mark.parametrize("cls", [getattr(vesk, name) for name in vesk.__all__], ids=vesk.__all__)
def test_public_api_is_annotated(cls):
    functions = list(_public_functions(cls))
    assert functions or cls is vesk.Node
    for name, function in functions:
        hints = typing.get_type_hints(function)
        parameters = [p for p in inspect.signature(function).parameters.values() if p.name not in ("self", "cls")]
        missing = [p.name for p in parameters if p.name not in hints]
        assert not missing and "return" in hints, "%s.%s: %s" % (cls.__name__, name, missing or "return")
