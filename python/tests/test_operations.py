# SPDX-License-Identifier: BSD-3-Clause
"""Every operation on hand-worked fixtures, beside a direct ctypes call of its export on
seeded random inputs, with its errors, bool and non-contiguous inputs, and unchanged inputs."""

from __future__ import annotations

import ctypes
import math
from typing import Any, Callable

import numpy as np
import pytest
from art import raster, render
from conftest import BUILD_DIR

import leafkit

U8 = ctypes.POINTER(ctypes.c_uint8)


def library(name: str) -> ctypes.CDLL:
    return ctypes.CDLL(str(next(BUILD_DIR.rglob(f"lib{name}.so"))))


def pointer(array: np.ndarray) -> Any:
    return array.ctypes.data_as(ctypes.c_void_p)


# ---- worked values (the ones the C tests pin)

GRAY_CASES = [
    ("constant level 100", leafkit.gray_stats, [100] * 12, 256, (100, 0, 0, 0, 1, 0)),
    ("half 0 and half 255", leafkit.gray_stats, [0, 255] * 5, 256, (127.5, 127.5, 1 - 1 / (1 + 127.5**2), 0, 0.5, 1)),
    ("half 0 and half 255 without background", leafkit.gray_stats_nonzero, [0, 255] * 5, 256, (255, 0, 0, 0, 1, 0)),
    ("levels 0 to 3 equally often", leafkit.gray_stats, [3, 1, 0, 2] * 3, 256, (1.5, math.sqrt(1.25), 1 - 1 / 2.25, 0, 0.25, 2)),
    ("nonzero levels 1 and 3", leafkit.gray_stats_nonzero, [0, 3, 0, 1, 0, 0], 4, (2, 1, 0.5, 0, 0.5, 1)),
    ("pixels not below bins are skipped", leafkit.gray_stats, [3, 1, 0, 2, 200, 4], 4, (1.5, math.sqrt(1.25), 1 - 1 / 2.25, 0, 0.25, 2)),
]


@pytest.mark.parametrize("name,function,levels,bins,expected", GRAY_CASES, ids=[c[0] for c in GRAY_CASES])
def test_gray_statistics_of_worked_histograms(name, function, levels, bins, expected):
    image = np.array(levels, dtype=np.uint8).reshape(2, -1)
    s = function(image, bins=bins)
    got = (s.mean, s.std, s.smoothness, s.third_moment, s.uniformity, s.entropy)
    assert got == pytest.approx(expected, rel=1e-12, abs=1e-12)


def test_threshold_is_inclusive_and_nan_is_background():
    image = np.array([[0.5, 0.49, np.nan], [7.0, -1.0, 0.5000001]], dtype=np.float32)
    assert leafkit.threshold(image, level=0.5).tolist() == [[1, 0, 0], [1, 0, 1]]


REGION_CASES = [
    ("fill: the inside of a closed ring", lambda m: leafkit.fill(m),
     [".......", ".......", "..###..", "..#.#..", "..###..", "......."],
     [".......", ".......", "..###..", "..###..", "..###..", "......."]),
    ("fill: a diagonal line cuts off the background below it", lambda m: leafkit.fill(m),
     [".......", ".....#.", "....#..", "...#...", "..#....", "......."],
     [".......", ".....#.", "....##.", "...###.", "..####.", "......."]),
    ("remove_small: maxArea goes, maxArea + 1 stays", lambda m: leafkit.remove_small(m, max_area=3),
     [".......", ".XXX...", ".......", ".#X##..", "......."],
     [".......", ".......", ".......", ".#X##..", "......."]),
    ("remove_small_inner: border foreground is left alone", lambda m: leafkit.remove_small_inner(m, max_area=1),
     ["..#...", "..#...", "......", "....##", "......"],
     ["..#...", "......", "......", ".....#", "......"]),
    ("fill_holes: a notch at the border is filled", lambda m: leafkit.fill_holes(m, max_area=2),
     ["#.#####", "###....", "###...."],
     ["#######", "###....", "###...."]),
    ("fill_holes_inner: the border bounds the holes and ends as 0", lambda m: leafkit.fill_holes_inner(m, max_area=1),
     ["#.##.#", "#.#..#", "######", "#.####", "######"],
     ["......", ".##...", ".####.", ".####.", "......"]),
    ("clear_border: two pixels on every side", lambda m: leafkit.clear_border(m),
     ["######", "######", "######", "######", "######"],
     ["......", "......", "..##..", "......", "......"]),
]


@pytest.mark.parametrize("name,operation,before,after", REGION_CASES, ids=[c[0] for c in REGION_CASES])
def test_mask_tidying_of_worked_masks(name, operation, before, after):
    assert render(operation(raster(before))) == after


def test_leaf_density_seven_by_seven_in_blocks_of_five():
    density = leafkit.leaf_density(np.ones((7, 7), dtype=bool), block_side=5)
    expected = np.full((7, 7), 4 / 25, dtype=np.float32)
    expected[:5, :] = 10 / 25
    expected[:, :5] = 10 / 25
    expected[:5, :5] = 1.0
    assert density.dtype == np.float32 and np.array_equal(density, expected)


def test_density_classes_one_value_in_each_class():
    density = np.array([[0.05, 0.15, 0.3], [0.5, 0.7, 0.9]], dtype=np.float32)
    assert np.array_equal(leafkit.density_classes(density), np.full(6, np.float32(1) / np.float32(6)))


def test_free_ends_and_labels_of_a_line():
    line = raster([".......", ".XXXXX.", "......."])
    found = leafkit.free_ends(line)
    assert render(found.marked) == [".......", ".#XXX#.", "......."]  # 1 marks a free end
    assert found.ends.tolist() == [[1, 1], [5, 1]] and found.junctions.shape == (0, 2)
    assert render(leafkit.label_branches(found.marked)) == [".......", ".#333#.", "......."]


# ---- the package against the exports called directly, on seeded random inputs


def random_mask(rng: np.random.Generator, rows: int, cols: int, ones: int = 255) -> np.ndarray:
    return np.where(rng.random((rows, cols)) < 0.45, ones, 0).astype(np.uint8)


def random_skeleton(rng: np.random.Generator, rows: int, cols: int) -> np.ndarray:
    return leafkit.free_ends(leafkit.skeleton(random_mask(rng, rows, cols)).astype(bool)).marked


def direct_velkleaf(export: str, mask: np.ndarray) -> np.ndarray:
    src, dst = mask.copy(), np.zeros_like(mask)
    getattr(library("velkleaf"), export)(pointer(src), mask.shape[0], mask.shape[1], pointer(dst))
    return dst


def direct_envelope(mask: np.ndarray) -> tuple:
    hull, overlay = np.zeros_like(mask), np.zeros(mask.shape + (4,), np.uint8)
    f = library("PlantEnvelope").PlantEnvelope
    f.restype = ctypes.c_double
    area = f(pointer(mask), mask.shape[1], mask.shape[0], pointer(hull), pointer(overlay))
    return area, hull, overlay


def direct_region(export: str, mask: np.ndarray, max_area: int) -> np.ndarray:
    out = mask.copy()
    getattr(library("masktidy"), export)(pointer(out), mask.shape[0], mask.shape[1], max_area)
    return out


def direct_grow(image: np.ndarray, mask: np.ndarray) -> tuple:
    words = (image[..., 0].astype(np.uint32) | image[..., 1].astype(np.uint32) << 8 | image[..., 2].astype(np.uint32) << 16)
    out = mask.copy()
    f = library("Blobspread").Blobspread
    f.restype = ctypes.c_uint32
    mean = f(pointer(np.ascontiguousarray(words)), pointer(out), mask.shape[1], mask.shape[0])
    return out, ctypes.c_int32(mean).value


def direct_pot(image: np.ndarray, mask: np.ndarray, second: np.ndarray, level: np.ndarray, threshold: int) -> np.ndarray:
    planes = [np.ascontiguousarray(image[..., c]) for c in range(3)]
    out = mask.copy()
    library("cyancut").remove_blue_plot(*(pointer(p) for p in planes), mask.shape[0], mask.shape[1], pointer(out),
                                        pointer(second), pointer(level), ctypes.c_uint32(threshold))
    return out


def direct_branches(marked: np.ndarray, first: int, columns: int) -> tuple:
    out = marked.copy()
    room = int((marked == 1).sum()) + 1
    arrays = [np.zeros(room, np.float32), np.zeros(room, np.float32), np.zeros(room, np.float64),
              np.zeros(room, np.float64), np.zeros(room, np.float32)]
    scalars = [ctypes.c_float(), ctypes.c_float(), ctypes.c_float(), ctypes.c_double(), ctypes.c_double(),
               ctypes.c_float(), ctypes.c_float(), ctypes.c_int()]
    library("routesolo").Wayfind_Single(pointer(out), marked.shape[1], marked.shape[0], first, columns,
                                        *(pointer(a) for a in arrays), *(ctypes.byref(s) for s in scalars))
    count = scalars[-1].value
    return out, [a[:count] for a in arrays], [s.value for s in scalars]


SIZES = [(17, 23), (40, 9), (64, 64)]
SEEDS = range(4)


@pytest.mark.parametrize("rows,cols", SIZES)
@pytest.mark.parametrize("seed", SEEDS)
def test_operations_equal_their_exports(rows, cols, seed):
    rng = np.random.default_rng(seed)
    mask = random_mask(rng, rows, cols)
    assert np.array_equal(leafkit.skeleton(mask), direct_velkleaf("skeleton_C_Fast", mask))
    assert np.array_equal(leafkit.ridge_points(mask), direct_velkleaf("getRidgePoint", mask))
    e, (area, hull, overlay) = leafkit.envelope(mask), direct_envelope(mask)
    assert e.area == area and np.array_equal(e.hull, hull) and np.array_equal(e.overlay, overlay)
    zero_one = mask // 255
    for function, export in [(leafkit.remove_small, "bwremove"), (leafkit.remove_small_inner, "bwremove1"),
                             (leafkit.fill_holes, "bwFillHole"), (leafkit.fill_holes_inner, "bwFillHole1")]:
        assert np.array_equal(function(zero_one, max_area=5), direct_region(export, zero_one, 5)), export
    image = rng.integers(0, 256, (rows, cols, 3), dtype=np.uint8)
    grown, (mask_out, mean) = leafkit.grow_green(image, zero_one), direct_grow(image, zero_one)
    assert np.array_equal(grown.mask, mask_out) and grown.mean_excess_green == mean
    level = rng.integers(0, 256, (rows, cols), dtype=np.uint8)
    assert np.array_equal(leafkit.remove_pot(image, zero_one, zero_one, level, threshold=100),
                          direct_pot(image, zero_one, zero_one, level, 100))
    marked = random_skeleton(rng, rows, cols)
    b = leafkit.measure_branches(marked, band_first_column=1, band_columns=cols)
    out, arrays, scalars = direct_branches(marked, 1, cols)
    assert np.array_equal(b.marked, out)
    for got, want in zip([b.lengths, b.distances, b.reference_angles, b.end_angles, b.straightness], arrays):
        assert np.array_equal(got, want)
    assert [b.mean_length, b.mean_distance, b.mean_straightness, b.mean_reference_angle, b.mean_end_angle,
            b.best_score, b.total_length, b.branch_count] == pytest.approx(scalars, rel=0, abs=0)


# ---- arguments

BAD_ARGUMENTS = [
    ("a list is no array", lambda: leafkit.skeleton([[0, 1]]), TypeError, "mask: expected a numpy array, got list"),
    ("float mask", lambda: leafkit.leaves(np.zeros((4, 4))), TypeError, "mask: expected dtype uint8 or bool, got float64"),
    ("3-D mask", lambda: leafkit.fill(np.zeros((2, 2, 2), np.uint8)), ValueError, "mask: expected a 2-D array, got 3-D"),
    ("1-D image", lambda: leafkit.gray_stats(np.zeros(4, np.uint8)), ValueError, "image: expected a 2-D array"),
    ("empty mask", lambda: leafkit.envelope(np.zeros((0, 5), np.uint8)), ValueError, "mask: empty array of shape (0, 5)"),
    ("blank mask", lambda: leafkit.leaves(np.zeros((9, 9), np.uint8)), ValueError, "mask: no plant pixels"),
    ("past the extraction's pixel limit", lambda: leafkit.leaves(np.broadcast_to(np.uint8(1), (30000, 20000))),
     ValueError, "mask: too large"),
    ("a side past what can be framed", lambda: leafkit.free_ends(np.broadcast_to(np.uint8(1), (1, 2**31))),
     ValueError, "skeleton: too large"),
    ("negative capacity", lambda: leafkit.leaves(np.ones((9, 9), np.uint8), capacity=-1), ValueError, "capacity"),
    ("no bins", lambda: leafkit.gray_stats(np.ones((2, 2), np.uint8), bins=0), ValueError, "bins: must be 1 or more"),
    ("no block side", lambda: leafkit.leaf_density(np.ones((2, 2), np.uint8), block_side=0), ValueError, "block_side"),
    ("text threshold", lambda: leafkit.threshold(np.array([["a"]]), level=1), TypeError, "image: expected a numeric dtype"),
    ("colour of another shape", lambda: leafkit.grow_green(np.zeros((3, 4, 3), np.uint8), np.zeros((4, 4), np.uint8)),
     ValueError, "image: shape (3, 4) differs from mask's (4, 4)"),
    ("gray where colour is needed", lambda: leafkit.grow_green(np.zeros((4, 4), np.uint8), np.zeros((4, 4), np.uint8)),
     ValueError, "image: expected an H x W x 3 array"),
    ("second mask of another shape", lambda: leafkit.remove_pot(np.zeros((4, 4, 3), np.uint8), np.zeros((4, 4), np.uint8),
                                                                np.zeros((4, 5), np.uint8), np.zeros((4, 4), np.uint8),
                                                                threshold=1), ValueError, "second_mask: shape (4, 5)"),
    ("a 1-row region image", lambda: leafkit.grow_green(np.zeros((1, 4, 3), np.uint8), np.zeros((1, 4), np.uint8)),
     ValueError, "mask: needs at least 2 rows"),
    ("pixel size 0", lambda: leafkit.leaves(np.pad(np.ones((40, 8), np.uint8), 20)).to_records(px_size=0), ValueError,
     "px_size"),
    ("a missing file", lambda: leafkit.read_mask("/nonexistent/p.png"), ValueError, "/nonexistent/p.png: no such file"),
    ("a missing keyword", lambda: leafkit.remove_small(np.ones((3, 3), np.uint8)), TypeError, "max_area"),
]


@pytest.mark.parametrize("name,call,error,message", BAD_ARGUMENTS, ids=[c[0] for c in BAD_ARGUMENTS])
def test_bad_arguments_raise_errors_that_name_them(name, call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert message in str(raised.value)


# ---- input forms, and inputs left as they were

ALL_OPERATIONS: list[tuple[str, Callable[[np.ndarray], Any]]] = [
    ("skeleton", leafkit.skeleton),
    ("ridge_points", leafkit.ridge_points),
    ("envelope", lambda m: leafkit.envelope(m).hull),
    ("gray_stats", lambda m: np.array([leafkit.gray_stats(m).mean, leafkit.gray_stats_nonzero(m).entropy])),
    ("fill", leafkit.fill),
    ("remove_small", lambda m: leafkit.remove_small(m, max_area=4)),
    ("remove_small_inner", lambda m: leafkit.remove_small_inner(m, max_area=4)),
    ("fill_holes", lambda m: leafkit.fill_holes(m, max_area=4)),
    ("fill_holes_inner", lambda m: leafkit.fill_holes_inner(m, max_area=4)),
    ("clear_border", leafkit.clear_border),
    ("remove_pot", lambda m: leafkit.remove_pot(np.zeros(m.shape + (3,), np.uint8), m, m, m, threshold=0)),
    ("grow_green", lambda m: leafkit.grow_green(np.zeros(m.shape + (3,), np.uint8), m).mask),
    ("leaf_density", lambda m: leafkit.leaf_density(m, block_side=3)),
    ("free_ends", lambda m: leafkit.free_ends(m).marked),
    ("label_branches", leafkit.label_branches),
    ("measure_branches", lambda m: leafkit.measure_branches(m, band_first_column=1, band_columns=99).marked),
    ("leaf_path", lambda m: leafkit.leaf_path(m).marked),
]

# What a bool True becomes for each operation: 255 where the library reads skeletons or
# any nonzero as plant, 1 for the 0/1 masks (gray statistics read levels 0 and 1).
TRUE_AS_255 = {"skeleton", "ridge_points", "envelope", "leaf_density", "free_ends", "label_branches",
               "measure_branches", "leaf_path"}


@pytest.mark.parametrize("name,operation", ALL_OPERATIONS, ids=[o[0] for o in ALL_OPERATIONS])
def test_bool_and_strided_inputs_give_the_same_result_and_stay_unchanged(name, operation):
    rng = np.random.default_rng(7)
    plant = rng.random((30, 26)) < 0.5
    as_bytes = plant.astype(np.uint8) * (255 if name in TRUE_AS_255 else 1)
    expected = operation(as_bytes)
    wide = np.zeros((30, 52), np.uint8)
    wide[:, ::2] = as_bytes
    for form in [plant, wide[:, ::2], np.asfortranarray(as_bytes), as_bytes.T.copy().T]:
        before = form.copy()
        assert np.array_equal(operation(form), expected)
        assert np.array_equal(form, before)
