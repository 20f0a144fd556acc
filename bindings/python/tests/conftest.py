"""Shared fixtures: the service document the C++ and C# tests edit too."""

import os

import pytest

import vesk

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "data", "bindings")


@pytest.fixture
def service_path():
    return os.path.join(DATA, "service.vesk")


@pytest.fixture
def edited_text():
    with open(os.path.join(DATA, "service.edited"), "rb") as f:
        return f.read().decode("utf-8")


@pytest.fixture
def service(service_path):
    return vesk.Document.load(service_path)
