"""Every C function the package calls has its signature declared: ctypes
would otherwise pass and return plain ints, truncating pointers and views."""

import os
import re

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
