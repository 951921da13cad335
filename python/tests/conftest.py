# SPDX-License-Identifier: BSD-3-Clause
"""Where the tests find the built package, the command line and the bundled samples.

LEAFKIT_BUILD_DIR names the CMake build folder (default: build/ in the source tree);
the package is imported from its python/ folder, as after ``cmake --build``.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("LEAFKIT_BUILD_DIR", SOURCE_DIR / "build")).resolve()
PACKAGE_DIR = BUILD_DIR / "python"
LEAFKIT_CLI = BUILD_DIR / "tools" / "leafkit" / "leafkit"
SAMPLES = sorted((SOURCE_DIR / "data" / "samples").glob("*.png"))

STUBTEST_ALLOWLIST = Path(__file__).with_name("stubtest_allowlist.txt")

if str(PACKAGE_DIR) not in sys.path:
    sys.path.insert(0, str(PACKAGE_DIR))


def child_env() -> dict[str, str]:
    """The environment of a child process that imports the package from the build tree."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(PACKAGE_DIR), env.get("PYTHONPATH")]))
    return env


def pytest_sessionstart(session: pytest.Session) -> None:
    """mypy's stubtest takes a minute, mostly reading numpy's stubs: it runs beside the
    other tests, which spend most of their time waiting for clusters, and test_stubs
    collects its verdict."""
    folder = tempfile.mkdtemp(prefix="leafkit-stubtest-")  # for mypy's cache
    session.config.stubtest_folder = folder  # type: ignore[attr-defined]
    session.config.stubtest = subprocess.Popen(  # type: ignore[attr-defined]
        ["/usr/bin/python3", "-m", "mypy.stubtest", "leafkit._leafkit", "--concise", "--allowlist",
         str(STUBTEST_ALLOWLIST)],
        cwd=folder, env=dict(child_env(), MYPYPATH=str(PACKAGE_DIR)), stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT, text=True)


def pytest_sessionfinish(session: pytest.Session) -> None:
    stubtest = getattr(session.config, "stubtest", None)
    if stubtest is not None and stubtest.poll() is None:
        stubtest.kill()
        stubtest.wait()
    shutil.rmtree(getattr(session.config, "stubtest_folder", ""), ignore_errors=True)


@pytest.fixture(scope="session")
def stubtest_verdict(request: pytest.FixtureRequest) -> tuple[int, str]:
    output, _ = request.config.stubtest.communicate()  # type: ignore[attr-defined]
    return request.config.stubtest.returncode, output  # type: ignore[attr-defined]


@pytest.fixture(scope="session")
def package_env() -> dict[str, str]:
    return child_env()
