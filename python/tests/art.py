# SPDX-License-Identifier: BSD-3-Clause
"""Small rasters written as text: '.' 0, '#' 1, 'X' 255, a digit its value."""

from __future__ import annotations

from typing import Sequence

import numpy as np

_VALUES = {".": 0, "#": 1, "X": 255}


def raster(rows: Sequence[str]) -> np.ndarray:
    return np.array([[_VALUES[c] if c in _VALUES else int(c) for c in row] for row in rows], dtype=np.uint8)


def render(image: np.ndarray) -> list[str]:
    names = {v: k for k, v in _VALUES.items()}
    return ["".join(names.get(int(v), str(int(v))) for v in row) for row in image]
