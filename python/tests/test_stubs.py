# SPDX-License-Identifier: BSD-3-Clause
"""The compiled module's stub against the module (mypy's stubtest), and a numpydoc
docstring on everything the package offers."""

from __future__ import annotations

import inspect

import pytest

import leafkit


def test_stub_matches_the_compiled_module(stubtest_verdict):
    status, output = stubtest_verdict
    assert status == 0, output


PUBLIC = [name for name in leafkit.__all__ if not name.startswith("_")]


@pytest.mark.parametrize("name", PUBLIC)
def test_every_public_name_has_a_numpydoc_docstring(name):
    doc = inspect.getdoc(getattr(leafkit, name)) or ""
    sections = ["Attributes"] if inspect.isclass(getattr(leafkit, name)) else ["Parameters", "Returns"]
    for section in sections:
        assert f"{section}\n{'-' * len(section)}" in doc, f"{name} lacks a {section} section"
