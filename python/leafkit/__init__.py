# SPDX-License-Identifier: BSD-3-Clause
"""leafkit: maize plant phenotyping on numpy arrays.

``leaves`` finds every leaf of an upright plant in its mask, as ``leafkit leaves``
does on the command line; one function per library operation works on numpy arrays
and returns new arrays or small result records; ``batch`` runs the main job over many
images on Dask distributed. Every call releases the GIL; calls into the leaf
extraction library (``leaves``, ``skeleton``, ``ridge_points``) run one at a time.
"""

from ._leafkit import (
    BranchMeasures,
    Envelope,
    FreeEnds,
    GrayStatistics,
    GreenGrowth,
    Leaf,
    LeafPath,
    LeafResult,
    clear_border,
    density_classes,
    envelope,
    fill,
    fill_holes,
    fill_holes_inner,
    free_ends,
    gray_stats,
    gray_stats_nonzero,
    grow_green,
    label_branches,
    leaf_density,
    leaf_path,
    leaves,
    mask_from_photo,
    measure_branches,
    read_mask,
    remove_pot,
    remove_small,
    remove_small_inner,
    ridge_points,
    skeleton,
    threshold,
)
from ._version import __version__
from .batch import BatchSummary, batch

__all__ = [
    "BatchSummary",
    "BranchMeasures",
    "Envelope",
    "FreeEnds",
    "GrayStatistics",
    "GreenGrowth",
    "Leaf",
    "LeafPath",
    "LeafResult",
    "__version__",
    "batch",
    "clear_border",
    "density_classes",
    "envelope",
    "fill",
    "fill_holes",
    "fill_holes_inner",
    "free_ends",
    "gray_stats",
    "gray_stats_nonzero",
    "grow_green",
    "label_branches",
    "leaf_density",
    "leaf_path",
    "leaves",
    "mask_from_photo",
    "measure_branches",
    "read_mask",
    "remove_pot",
    "remove_small",
    "remove_small_inner",
    "ridge_points",
    "skeleton",
    "threshold",
]
