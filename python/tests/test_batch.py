# SPDX-License-Identifier: BSD-3-Clause
"""leafkit.batch and `python3 -m leafkit batch` on real Dask clusters on 127.0.0.1:
a LocalCluster, and a dask-scheduler with two dask-worker processes started here; one
worker killed with SIGKILL in the middle; a run killed and resumed."""

from __future__ import annotations

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path
from typing import Iterator

import pytest
from conftest import LEAFKIT_CLI, SAMPLES

import leafkit

PYTHON = "/usr/bin/python3"
PIXEL_SIZE_MM = 0.25
STARTUP_SECONDS = 60
COPIES = 2  # of each sample, so that a run lasts long enough to be cut in the middle


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, what: str, seconds: float = STARTUP_SECONDS) -> None:
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up waiting for {what}")
        time.sleep(0.1)


@pytest.fixture(scope="module")
def inputs(tmp_path_factory) -> list[str]:
    """The samples in copies under their own names, and a broken file among them."""
    folder = tmp_path_factory.mktemp("inputs")
    paths = []
    for copy in range(COPIES):
        for sample in SAMPLES:
            target = folder / f"{sample.stem}_{copy}.png"
            shutil.copyfile(sample, target)
            paths.append(str(target))
    broken = folder / "broken.png"
    broken.write_bytes(b"\x89PNG\r\n\x1a\n not really")
    paths.insert(2, str(broken))
    return paths


@pytest.fixture(scope="module")
def expected(inputs, tmp_path_factory) -> dict:
    """`leafkit leaves` on the same inputs."""
    out = tmp_path_factory.mktemp("cli")
    run = subprocess.run([str(LEAFKIT_CLI), "leaves", *inputs, "--out", str(out), "--px-size", str(PIXEL_SIZE_MM)],
                         capture_output=True, text=True)
    assert run.returncode == 1, run.stderr  # the broken file fails, the others do not
    return outputs(out)


def outputs(out: Path) -> dict:
    """leaves.csv as text, leaves.json without its run date, and the overview files."""
    document = json.loads((out / "leaves.json").read_text())
    del document["run_date"]
    overviews = {p.name: p.read_bytes() for p in out.glob("*_overview.png")}
    return {"csv": (out / "leaves.csv").read_text(), "json": document, "overviews": overviews}


def assert_same_as_the_command_line(out: Path, expected: dict) -> None:
    got = outputs(out)
    assert got["csv"] == expected["csv"]
    assert got["json"] == expected["json"]
    assert got["overviews"] == expected["overviews"]
    assert sorted(p.name for p in out.iterdir()) == sorted(
        ["leaves.csv", "leaves.json", "plants.csv", "report.html", *expected["overviews"]])
    # One plants.csv row per image, failed ones included, as the command line writes it.
    plants = (out / "plants.csv").read_text().splitlines()
    assert plants[0].startswith("image,status,error,leaf_count,traced_leaves,stem_diameter_px")
    assert len(plants) == 1 + len(got["json"]["images"])


class Cluster:
    """A dask-scheduler and dask-worker processes on 127.0.0.1, stopped by close()."""

    def __init__(self, folder: Path, env: dict[str, str], workers: int) -> None:
        self.address = f"tcp://127.0.0.1:{free_port()}"
        self.scheduler_file = folder / "scheduler.json"
        self.env = env
        self.logs = folder
        self.scheduler = self._start("scheduler", ["dask-scheduler", "--host", "127.0.0.1", "--port",
                                                   self.address.rsplit(":", 1)[1], "--dashboard-address", ":0",
                                                   "--scheduler-file", str(self.scheduler_file)])
        wait_for(self.scheduler_file.exists, "the scheduler")
        # --no-nanny: a killed worker stays dead instead of being restarted.
        self.workers = [self._start(f"worker{i}", ["dask-worker", self.address, "--nthreads", "1", "--no-nanny",
                                                   "--host", "127.0.0.1", "--dashboard-address", ":0"])
                        for i in range(workers)]
        wait_for(lambda: self.worker_count() == workers, "the workers")

    def _start(self, name: str, command: list[str]) -> subprocess.Popen:
        log = open(self.logs / f"{name}.log", "w")
        return subprocess.Popen([PYTHON, "-m", "distributed.cli." + command[0].replace("-", "_"), *command[1:]],
                                env=self.env, stdout=log, stderr=subprocess.STDOUT)

    def worker_count(self) -> int:
        from distributed import Client

        with Client(self.address, timeout=10) as client:
            return len(client.scheduler_info()["workers"])

    def close(self) -> None:
        for process in [*self.workers, self.scheduler]:
            if process.poll() is None:
                process.terminate()
        for process in [*self.workers, self.scheduler]:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


@pytest.fixture
def cluster(tmp_path, package_env) -> Iterator[Cluster]:
    started = Cluster(tmp_path, package_env, workers=2)
    yield started
    started.close()


def run_module(arguments: list[str], env: dict[str, str], **options) -> subprocess.Popen:
    return subprocess.Popen([PYTHON, "-m", "leafkit", "batch", *arguments], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, **options)


def test_batch_on_a_local_cluster_equals_the_command_line(inputs, expected, tmp_path, capfd):
    summary = leafkit.batch(inputs, tmp_path / "out", workers=2, chunk_size=3, px_size=PIXEL_SIZE_MM)
    assert_same_as_the_command_line(tmp_path / "out", expected)
    assert (summary.analysed, summary.failed, summary.resumed) == (len(inputs) - 1, 1, 0)
    errors = [line for line in capfd.readouterr().err.splitlines() if "broken.png" in line]
    assert errors == [f"leafkit: {inputs[2]}: not a readable PNG, TIFF, BMP or JPEG image"]


def test_module_on_a_scheduler_and_two_workers_equals_the_command_line(inputs, expected, cluster, tmp_path,
                                                                       package_env):
    run = run_module([*inputs, "--out", str(tmp_path / "out"), "--scheduler", cluster.address, "--px-size",
                      str(PIXEL_SIZE_MM)], package_env)
    _, stderr = run.communicate(timeout=300)
    assert run.returncode == 1, stderr
    assert_same_as_the_command_line(tmp_path / "out", expected)
    assert stderr.count("broken.png") == 1
    assert f"{len(inputs) - 1} images analysed" in stderr


def test_a_worker_killed_in_the_middle_loses_and_repeats_nothing(inputs, expected, cluster, tmp_path, package_env):
    out = tmp_path / "out"
    done_list = out / ".leafkit-batch" / "done.jsonl"
    run = run_module([*inputs, "--out", str(out), "--scheduler-file", str(cluster.scheduler_file), "--px-size",
                      str(PIXEL_SIZE_MM), "--chunk-size", "1"], package_env)
    wait_for(lambda: done_list.exists() and done_list.read_text().count("\n") >= 2, "the first results")
    cluster.workers[0].send_signal(signal.SIGKILL)
    _, stderr = run.communicate(timeout=300)
    assert cluster.workers[0].wait() == -signal.SIGKILL
    assert run.returncode == 1, stderr
    assert_same_as_the_command_line(out, expected)
    rows = expected["csv"].count("\n") - 1
    print(f"killed-worker run: {rows} rows, each once")


def test_resume_after_an_interrupted_run_finishes_the_rest(inputs, expected, tmp_path, package_env):
    out = tmp_path / "out"
    done_list = out / ".leafkit-batch" / "done.jsonl"
    arguments = [*inputs, "--out", str(out), "--workers", "1", "--chunk-size", "1", "--px-size", str(PIXEL_SIZE_MM)]
    first = run_module(arguments, package_env, start_new_session=True)
    wait_for(lambda: done_list.exists() and done_list.read_text().count("\n") >= 2, "the first results")
    os.killpg(first.pid, signal.SIGKILL)
    first.communicate()
    assert not (out / "leaves.csv").exists()
    finished = done_list.read_text().count("\n")
    second = run_module([*arguments, "--resume"], package_env)
    _, stderr = second.communicate(timeout=300)
    assert second.returncode == 1, stderr
    assert_same_as_the_command_line(out, expected)
    assert f"{finished} from an earlier run" in stderr


@pytest.mark.parametrize("arguments,message", [
    (dict(chunk_size=0), "chunk_size: must be a whole number of 1 or more"),
    (dict(px_size=-1.0), "px_size: must be a positive number"),
    (dict(workers=0), "workers: must be a whole number"),
])
def test_batch_arguments_are_checked_before_anything_starts(tmp_path, arguments, message):
    with pytest.raises(ValueError, match=message):
        leafkit.batch([str(SAMPLES[0])], tmp_path, **arguments)


def test_batch_without_images_says_so(tmp_path):
    (tmp_path / "empty").mkdir()
    with pytest.raises(ValueError, match="paths: no images to analyse; .*empty: no PNG, TIFF, BMP or JPEG images"):
        leafkit.batch([tmp_path / "empty"], tmp_path / "out")


def test_progress_bar_line():
    from leafkit._progress import ProgressBar

    bar = ProgressBar(total=40, enabled=False)
    bar.done = 10
    assert bar.line(elapsed=5.0) == "[#######.......................] 10/40 images, 2.00/s, 0:00:15 left "


def test_interpreter_is_debians():
    assert sys.executable == PYTHON or os.path.realpath(sys.executable) == os.path.realpath(PYTHON)
