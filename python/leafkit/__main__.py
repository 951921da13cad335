# SPDX-License-Identifier: BSD-3-Clause
"""``python3 -m leafkit batch IMAGE... --out DIR``: the main job on Dask distributed."""

from __future__ import annotations

import argparse
import sys
from typing import Any, List, Optional

from .batch import DEFAULT_CHUNK_SIZE, batch, summary_line

EXIT_FAILED = 1


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="python3 -m leafkit", description="leafkit on Dask distributed")
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser(
        "batch",
        help="the main job (leafkit leaves) over many images on a Dask cluster",
        description="Finds every leaf of upright maize plants in their masks, in chunks of images on Dask "
        "workers, and writes leaves.csv, leaves.json and NAME_overview.png into --out as `leafkit leaves` does. "
        "Without --scheduler a local cluster of worker processes is started.",
    )
    run.add_argument("images", nargs="+", metavar="IMAGE", help="plant masks or folders of them")
    run.add_argument("--out", default="out", help="output folder, shared by every worker (default: out)")
    where = run.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running dask-scheduler, e.g. tcp://host:8786")
    where.add_argument("--scheduler-file", metavar="FILE", help="the file dask-scheduler --scheduler-file wrote")
    where.add_argument("--workers", type=int, metavar="N", help="local worker processes (default: one per core)")
    run.add_argument("--resume", action="store_true", help="skip the images an interrupted run into --out finished")
    run.add_argument("--px-size", type=float, metavar="MM", help="pixel size in millimetres: adds lengths in mm")
    run.add_argument(
        "--chunk-size", type=int, default=DEFAULT_CHUNK_SIZE, metavar="N", help=f"images per task (default: {DEFAULT_CHUNK_SIZE})"
    )
    return parser


def _client(arguments: argparse.Namespace) -> Any:
    if not (arguments.scheduler or arguments.scheduler_file):
        return None
    from distributed import Client

    return Client(address=arguments.scheduler, scheduler_file=arguments.scheduler_file)


def main(argv: Optional[List[str]] = None) -> int:
    arguments = _parser().parse_args(argv)
    client = _client(arguments)
    try:
        summary = batch(
            arguments.images,
            arguments.out,
            client=client,
            chunk_size=arguments.chunk_size,
            resume=arguments.resume,
            px_size=arguments.px_size,
            workers=arguments.workers,
        )
    except ValueError as error:
        print(f"leafkit: {error}", file=sys.stderr)
        return EXIT_FAILED
    finally:
        if client is not None:
            client.close()
    print(f"leafkit: {summary_line(summary)}", file=sys.stderr)
    return EXIT_FAILED if summary.failed else 0


if __name__ == "__main__":
    sys.exit(main())
