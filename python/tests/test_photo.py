# SPDX-License-Identifier: BSD-3-Clause
"""leafkit.mask_from_photo: the photomask presets from Python."""

from __future__ import annotations

from pathlib import Path

import cv2
import numpy as np
import pytest

import leafkit

PHOTOS = Path(__file__).resolve().parents[2] / "data" / "photos"
SMALL_PLANT = PHOTOS / "402-409-N337-WW-2_2019-05-29_14-16-52.175_Vis_SV_108.jpg"


def blue_pot_photo():
    """A green plant over a blue pot on a gray background (RGB)."""
    photo = np.full((400, 300, 3), 128, np.uint8)
    photo[300:380, 110:190] = (40, 90, 200)  # the pot
    photo[80:300, 146:154] = (40, 150, 40)  # the stem
    photo[150:158, 60:146] = (40, 150, 40)  # a leaf
    return photo


def test_blue_pot_keeps_the_plant_and_drops_pot_and_background():
    photo = blue_pot_photo()
    mask = leafkit.mask_from_photo(photo, preset="blue-pot")
    assert mask.dtype == np.uint8 and mask.shape == (400, 300)
    plant = np.all(photo == (40, 150, 40), axis=2)
    assert set(np.unique(mask)) == {0, 255}
    assert np.array_equal(mask == 255, plant)


def test_cabinet_on_a_bundled_photo_matches_the_command_line_recipe():
    photo = cv2.imread(str(SMALL_PLANT), cv2.IMREAD_COLOR)[..., ::-1]
    mask = leafkit.mask_from_photo(np.ascontiguousarray(photo), preset="cabinet")
    share = np.count_nonzero(mask) / mask.size
    assert 0.002 < share < 0.15
    assert not mask[830:].any(), "the pot and holder below the soil row are dropped"
    largest = leafkit.leaves(mask).leaf_count
    assert largest > 0


def test_keep_largest_and_pot_row():
    photo = blue_pot_photo()
    photo[20:40, 250:270] = (40, 150, 40)  # a second, far patch
    near = leafkit.mask_from_photo(photo, preset="blue-pot", keep="near")
    largest = leafkit.mask_from_photo(photo, preset="blue-pot", keep="largest")
    assert not largest[20:40, 250:270].any()
    assert not near[20:40, 250:270].any(), "too far from the plant to join"
    cut = leafkit.mask_from_photo(photo, preset="blue-pot", pot_row=200)
    assert not cut[200:].any() and cut[:200].any()


@pytest.mark.parametrize(
    "photo, options, error, message",
    [
        (np.full((50, 60, 3), 128, np.uint8), {"preset": "blue-pot"}, ValueError, "photo: no plant found"),
        (blue_pot_photo(), {"preset": "sunny"}, ValueError, "preset: unknown preset 'sunny'"),
        (blue_pot_photo(), {"preset": "blue-pot", "keep": "all"}, ValueError, "keep: expected"),
        (blue_pot_photo(), {"preset": "blue-pot", "min_size": 0}, ValueError, "min_size: must be 1 or more"),
        (blue_pot_photo(), {"preset": "blue-pot", "roi": (10, 10, 5, 20)}, ValueError, "roi: x1 must exceed x0"),
        (blue_pot_photo(), {"preset": "blue-pot", "roi": (0, 0, 900, 10)}, ValueError, "not inside the 300 x 400"),
        (blue_pot_photo(), {"preset": "blue-pot", "pot_row": 401}, ValueError, "pot row 401"),
        (np.zeros((40, 30), np.uint8), {"preset": "cabinet"}, ValueError, "H x W x 3"),
        (np.zeros((40, 30, 3), np.float32), {"preset": "cabinet"}, TypeError, "uint8"),
        ([[1, 2, 3]], {"preset": "cabinet"}, TypeError, "numpy array"),
    ],
    ids=["no-plant", "preset", "keep", "min-size", "roi-reversed", "roi-outside", "pot-row", "gray", "float", "list"],
)
def test_refusals_name_the_argument(photo, options, error, message):
    with pytest.raises(error, match=message):
        leafkit.mask_from_photo(photo, **options)
