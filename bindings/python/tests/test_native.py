"""Loading the library: where it is looked for, and every C function the
package calls declared (ctypes would otherwise pass and return plain ints,
truncating pointers and views)."""

import os
import re

import pytest

from vesk import _native


def test_every_called_function_is_declared():
    package = os.path.dirname(_native.__file__)
    called = set()
    for name in os.listdir(package):
        if name.endswith(".py"):
            with open(os.path.join(package, name), encoding="utf-8") as f:
                called.update(re.findall(r"\blib\.(vesk_\w+)", f.read()))
    assert called, "no calls found"
    assert sorted(called - set(_native._SIGNATURES)) == []


def test_the_loaded_library_speaks_abi_3():
    assert _native.lib.vesk_ffi_abi_version() == 3


def test_the_library_is_looked_for_in_the_environment_then_beside_the_package(tmp_path, monkeypatch):
    package = tmp_path / "vesk"
    package.mkdir()
    monkeypatch.setattr(_native, "__file__", str(package / "_native.py"))
    monkeypatch.setattr(_native.ctypes.util, "find_library", lambda name: None)
    monkeypatch.setenv("VESK_LIBRARY", "/elsewhere/libvesk_ffi.so")
    assert _native._find() == "/elsewhere/libvesk_ffi.so"

    monkeypatch.delenv("VESK_LIBRARY")
    with pytest.raises(ImportError, match="VESK_LIBRARY"):
        _native._find()
    beside = tmp_path / _native._FILE_NAME
    beside.write_bytes(b"")
    assert _native._find() == str(beside)
    inside = package / _native._FILE_NAME
    inside.write_bytes(b"")
    assert _native._find() == str(inside)

    monkeypatch.setattr(_native.ctypes.util, "find_library", lambda name: "libvesk_ffi.so")
    inside.unlink()
    beside.unlink()
    assert _native._find() == "libvesk_ffi.so"
