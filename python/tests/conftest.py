# SPDX-License-Identifier: BSD-3-Clause
"""Where the tests find the built package, the command line and the bundled samples.

LEAFKIT_BUILD_DIR names the CMake build folder (default: build/ in the source tree);
the package is imported from its python/ folder, as after ``cmake --build``.
"""

from __future__ import annotations

import os
import sys
from pathlib import Path

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("LEAFKIT_BUILD_DIR", SOURCE_DIR / "build")).resolve()
PACKAGE_DIR = BUILD_DIR / "python"
LEAFKIT_CLI = BUILD_DIR / "tools" / "leafkit" / "leafkit"
SAMPLES = sorted((SOURCE_DIR / "data" / "samples").glob("*.png"))

if str(PACKAGE_DIR) not in sys.path:
    sys.path.insert(0, str(PACKAGE_DIR))


@pytest.fixture(scope="session")
def package_env() -> dict[str, str]:
    """The environment of a child process that imports the package from the build tree."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(PACKAGE_DIR), env.get("PYTHONPATH")]))
    return env
