"""The package as shipped: installed by pip from its folder, offline, and
typed (py.typed and annotations on the public API)."""

import importlib.util
import inspect
import os
import shutil
import subprocess
import sys
import typing

import pytest

import vesk

PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def test_pip_installs_the_package_offline(tmp_path):
    if importlib.util.find_spec("pip") is None:
        pytest.skip("pip is not installed")
    # Built from a copy, as pip writes build/ and vesk.egg-info beside the
    # pyproject.toml.
    source = tmp_path / "source"
    source.mkdir()
    shutil.copy(os.path.join(PROJECT, "pyproject.toml"), source)
    shutil.copytree(os.path.join(PROJECT, "vesk"), source / "vesk",
                    ignore=shutil.ignore_patterns("__pycache__", "*.so", "*.dll", "*.dylib"))
    target = tmp_path / "site"
    pip = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--no-index",
         "--no-cache-dir", "--disable-pip-version-check", "--quiet", "--target", str(target), str(source)],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    assert pip.returncode == 0, pip.stdout
    assert (target / "vesk" / "py.typed").is_file()
    assert (target / "vesk-0.1.0.dist-info").is_dir()

    # Imported from there alone: the test's own path is not passed on.
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    env["PYTHONPATH"] = str(target)
    script = ("import vesk; print(vesk.__file__); "
              "print(vesk.Document.parse('a [\\n  1\\n]\\n').root['a'][:])")
    run = subprocess.run([sys.executable, "-s", "-c", script], cwd=str(tmp_path), env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    assert run.returncode == 0, run.stdout
    assert run.stdout.splitlines() == [str(target / "vesk" / "__init__.py"), "['1']"]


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
