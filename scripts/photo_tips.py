#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Tip matching on hand-annotated colour photographs.

Runs `leafkit leaves --photo PRESET` on the annotated photographs and compares the
reported leaf tips with the hand-marked ones: per photo and in total, the share of
marked tips with a reported tip within --radius pixels (and the same with each
reported tip used at most once), and the leaf count against the marked count. The
column "in mask" counts the marked tips with a mask pixel within the radius: what the
leaf extraction could have found in that mask.

    scripts/photo_tips.py [--leafkit build/tools/leafkit/leafkit] [--preset cabinet]
                          [--data FOLDER] [-- --side-view-frame ...]

--data: a folder with selected_leaf_tips.csv and images/ (default: the 12 photographs in
../shared/data/huskermiao-MaizeLeafCounting beside the checkout when present, else the
three bundled in data/photos with leaf_tips.csv).
"""
import argparse
import cv2
import numpy
import csv
import math
import os
import subprocess
import sys
import tempfile
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
# The 12 annotated photographs beside the checkout, else the three bundled with it.
FULL_DATA = os.path.join(HERE, "..", "..", "shared", "data", "huskermiao-MaizeLeafCounting")
BUNDLED_DATA = os.path.join(HERE, "..", "data", "photos")
# (tips file, photo folder) in the two layouts
LAYOUTS = (("selected_leaf_tips.csv", "images"), ("leaf_tips.csv", "."))


def layout(data):
    for tips_file, photo_folder in LAYOUTS:
        if os.path.exists(os.path.join(data, tips_file)):
            return os.path.join(data, tips_file), os.path.join(data, photo_folder)
    sys.exit(f"{data}: no selected_leaf_tips.csv or leaf_tips.csv")


def marked_tips(tips_file):
    tips = defaultdict(list)
    with open(tips_file, newline="") as f:
        for row in csv.DictReader(f):
            tips[row["image"]].append((int(row["x"]), int(row["y"])))
    return tips


def reported_leaves(leaves_csv):
    """Per photo stem: leaf count and the tips of the traced leaves."""
    tips, counts = defaultdict(list), defaultdict(int)
    with open(leaves_csv, newline="") as f:
        for row in csv.DictReader(f):
            stem = os.path.splitext(os.path.basename(row["image"]))[0]
            counts[stem] = max(counts[stem], int(row["leaf"]))
            if row["tip_x"] and row["tip_y"]:
                tips[stem].append((int(row["tip_x"]), int(row["tip_y"])))
    return tips, counts


def found_any(marks, reported, radius):
    return sum(1 for m in marks if any(math.dist(m, r) <= radius for r in reported))


def found_one_to_one(marks, reported, radius):
    """Closest pairs first; each reported tip serves one mark."""
    pairs = sorted((math.dist(m, r), i, j) for i, m in enumerate(marks) for j, r in enumerate(reported))
    used_marks, used_reported = set(), set()
    for d, i, j in pairs:
        if d > radius:
            break
        if i not in used_marks and j not in used_reported:
            used_marks.add(i)
            used_reported.add(j)
    return len(used_marks)


def near_mask(marks, mask_file, radius):
    mask = cv2.imread(mask_file, cv2.IMREAD_GRAYSCALE)
    if mask is None:
        return 0
    ys, xs = numpy.nonzero(mask)
    if len(xs) == 0:
        return 0
    return sum(1 for x, y in marks if numpy.min((xs - x) ** 2 + (ys - y) ** 2) <= radius * radius)


def run_leafkit(args, photos, out):
    command = [args.leafkit, "leaves", "--photo", args.preset, "--out", out, *args.extra, *photos]
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.stderr:
        sys.stderr.write(done.stderr)
    return os.path.join(out, "leaves.csv")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--leafkit", default=os.path.join(HERE, "..", "build", "tools", "leafkit", "leafkit"))
    parser.add_argument("--preset", default="cabinet")
    parser.add_argument("--data", default=os.environ.get(
        "LEAFKIT_PHOTO_DATA", FULL_DATA if os.path.isdir(FULL_DATA) else BUNDLED_DATA))
    parser.add_argument("--radius", type=float, default=50.0, help="match radius in photo pixels")
    parser.add_argument("--keep-out", help="folder to keep the results in (default: a temporary one)")
    parser.add_argument("extra", nargs="*", help="further options for leafkit leaves (after --)")
    args = parser.parse_args()

    tips_file, photo_folder = layout(args.data)
    marks = marked_tips(tips_file)
    photos = [os.path.join(photo_folder, name) for name in sorted(marks)]
    with tempfile.TemporaryDirectory() as scratch:
        out = args.keep_out or scratch
        tips, counts = reported_leaves(run_leafkit(args, photos, out))
        in_mask = {name: near_mask(marks[name], os.path.join(out, "masks", os.path.splitext(name)[0] + ".png"),
                                   args.radius) for name in marks}

    print(f"data {os.path.normpath(args.data)}")
    print(f"preset {args.preset}, match radius {args.radius:g} px, options {' '.join(args.extra) or '(none)'}")
    print(f"{'photo':<58} {'marked':>6} {'leaves':>6} {'traced':>6} {'found':>6} {'1:1':>4} {'in mask':>7}")
    total = defaultdict(int)
    for name in sorted(marks, key=lambda n: (len(marks[n]), n)):
        stem = os.path.splitext(name)[0]
        m, r = marks[name], tips.get(stem, [])
        row = {"marked": len(m), "leaves": counts.get(stem, 0), "traced": len(r),
               "found": found_any(m, r, args.radius), "one": found_one_to_one(m, r, args.radius),
               "mask": in_mask[name]}
        for key, value in row.items():
            total[key] += value
        print(f"{name:<58} {row['marked']:>6} {row['leaves']:>6} {row['traced']:>6} {row['found']:>6} {row['one']:>4} "
              f"{row['mask']:>7}")
    share = 100.0 * total["found"] / total["marked"]
    print(f"{'total':<58} {total['marked']:>6} {total['leaves']:>6} {total['traced']:>6} {total['found']:>6} "
          f"{total['one']:>4} {total['mask']:>7}")
    print(f"marked tips found within {args.radius:g} px: {total['found']} of {total['marked']} ({share:.1f} %); "
          f"one to one: {total['one']} ({100.0 * total['one'] / total['marked']:.1f} %); "
          f"with a mask pixel within {args.radius:g} px: {total['mask']} ({100.0 * total['mask'] / total['marked']:.1f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
