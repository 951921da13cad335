# SPDX-License-Identifier: BSD-3-Clause
"""A one-line progress bar on stderr: done/total, rate and time left."""

from __future__ import annotations

import sys
import time
from typing import TextIO

BAR_WIDTH = 30


def _clock(seconds: float) -> str:
    minutes, seconds = divmod(int(seconds + 0.5), 60)
    hours, minutes = divmod(minutes, 60)
    return f"{hours}:{minutes:02d}:{seconds:02d}"


class ProgressBar:
    """Redraws itself in place; shown only when ``enabled`` (a terminal)."""

    def __init__(self, total: int, enabled: bool, stream: TextIO = sys.stderr) -> None:
        self.total = total
        self.done = 0
        self.enabled = enabled
        self.stream = stream
        self.start = time.monotonic()

    def advance(self, count: int = 1) -> None:
        self.done += count
        if self.enabled:
            self.stream.write("\r" + self.line(time.monotonic() - self.start))
            self.stream.flush()

    def line(self, elapsed: float) -> str:
        filled = BAR_WIDTH * self.done // max(self.total, 1)
        rate = self.done / elapsed if elapsed > 0 else 0.0
        left = _clock((self.total - self.done) / rate) if rate > 0 else "-:--:--"
        bar = "#" * filled + "." * (BAR_WIDTH - filled)
        return f"[{bar}] {self.done}/{self.total} images, {rate:.2f}/s, {left} left "

    def clear(self) -> None:
        """Removes the bar, so that a message or the summary can take its line."""
        if self.enabled:
            self.stream.write("\r\033[K")
            self.stream.flush()
