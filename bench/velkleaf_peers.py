#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""velkleaf beside the thinning tools people pick, timed in one run on the same masks.

For every real mask it times the leaf extraction (maizeSingleLeafExtraction_autoN, through
the Python package when it is importable, else through ctypes on libvelkleaf.so),
skeleton_C_Fast, skimage.morphology.skeletonize and cv2.ximgproc.thinning (Zhang-Suen),
each single-threaded, and prints the ratios the leaf extraction is held to. It then runs
one extraction of each 2448 x 2048 mask in a fresh process and reports the peak resident
memory the call added, in bytes per mask pixel.

    /usr/bin/python3 bench/velkleaf_peers.py --lib build-bench/velkleaf/libvelkleaf.so

The shared masks are read from $LEAFKIT_DATA_DIR (default: ../shared/data beside the
repository). Times are CPU time of this process (every call runs on one thread), so that the ratios
hold on a machine shared with other work. Only the median of --repeat calls counts (Zhang-Suen, slow, is timed --zs-repeat times).
"""
import argparse
import ctypes
import glob
import math
import os
import statistics
import subprocess
import sys
import time

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LEAF_CAPACITY = 64
# The goals: the extraction against Zhang-Suen and skimage, the skeleton against Zhang-Suen.
GOAL_EXTRACTION_VS_ZS = 45.0
GOAL_EXTRACTION_VS_SKIMAGE = 5.0
GOAL_SKELETON_VS_ZS = 100.0
GOAL_BYTES_PER_PIXEL = 10.0


def default_masks():
    data = os.environ.get("LEAFKIT_DATA_DIR", os.path.join(ROOT, "..", "shared", "data"))
    shared = os.path.join(data, "openalea-phenomenal")
    found = sorted(glob.glob(os.path.join(ROOT, "data", "samples", "*.png")))
    found += sorted(glob.glob(os.path.join(shared, "**", "*.png"), recursive=True))
    return found


def load_library(path):
    lib = ctypes.CDLL(path)
    u8 = ctypes.POINTER(ctypes.c_ubyte)
    i32 = ctypes.POINTER(ctypes.c_int)
    f64 = ctypes.POINTER(ctypes.c_double)
    lib.skeleton_C_Fast.argtypes = [u8, ctypes.c_int, ctypes.c_int, u8]
    lib.skeleton_C_Fast.restype = None
    lib.maizeSingleLeafExtraction_autoN.argtypes = [
        u8, ctypes.c_int, ctypes.c_int, i32, i32, f64, f64, i32, f64, f64, f64, u8, u8, u8, ctypes.c_bool,
        ctypes.c_int]
    lib.maizeSingleLeafExtraction_autoN.restype = None
    return lib


def pointer(array, kind):
    return array.ctypes.data_as(ctypes.POINTER(kind))


def ctypes_extraction(lib):
    """A call mask -> leaf count; the output buffers are made once per mask size and written
    then, so that they are resident before any timed or measured call."""
    buffers = {}

    def outputs(rows, cols):
        if (rows, cols) not in buffers:
            ints = lambda n: np.zeros(n, np.int32)
            doubles = lambda n: np.zeros(n, np.float64)
            buffers[(rows, cols)] = (
                ints(1), ints(2 * LEAF_CAPACITY), ints(2 * LEAF_CAPACITY), [doubles(LEAF_CAPACITY) for _ in range(4)],
                doubles(1), [np.full((rows, cols), 1, np.uint8) for _ in range(3)])
        return buffers[(rows, cols)]

    def run(mask):
        rows, cols = mask.shape
        count, tips, bases, (base_angles, chord_angles, leaf_lengths, chord_lengths), stem, planes = outputs(rows, cols)
        lib.maizeSingleLeafExtraction_autoN(
            pointer(mask, ctypes.c_ubyte), rows, cols, pointer(count, ctypes.c_int), pointer(tips, ctypes.c_int),
            pointer(base_angles, ctypes.c_double), pointer(chord_angles, ctypes.c_double),
            pointer(bases, ctypes.c_int), pointer(leaf_lengths, ctypes.c_double),
            pointer(chord_lengths, ctypes.c_double), pointer(stem, ctypes.c_double),
            pointer(planes[0], ctypes.c_ubyte), pointer(planes[1], ctypes.c_ubyte),
            pointer(planes[2], ctypes.c_ubyte), False, LEAF_CAPACITY)
        return int(count[0])
    run.outputs = outputs
    return run


def package_extraction():
    """leafkit.leaves of the Python package, when it is importable and has it."""
    sys.path.insert(0, os.path.join(ROOT, "python"))
    try:
        import leafkit  # noqa: F401  (the package lands beside this script's folder)
    except ImportError:
        return None
    finally:
        sys.path.pop(0)
    leaves = getattr(leafkit, "leaves", None)
    return (lambda mask: leaves(mask)) if callable(leaves) else None


def skeleton_call(lib):
    def run(mask):
        out = np.empty_like(mask)
        lib.skeleton_C_Fast(pointer(mask, ctypes.c_ubyte), mask.shape[0], mask.shape[1],
                            pointer(out, ctypes.c_ubyte))
        return out
    return run


def median_ms(call, mask, repeat):
    times = []
    for _ in range(repeat):
        start = time.process_time()
        call(mask)
        times.append((time.process_time() - start) * 1000.0)
    return statistics.median(times)


def geometric_mean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def peak_bytes_per_pixel(lib_path, mask_path):
    """Peak RSS added by one extraction, measured in a fresh process (VmHWM reset first).

    The mask and the caller's output planes are resident before the call, and the call is
    the process's first on a mask of that size: only the library's own memory counts."""
    code = (
        "import sys, cv2, numpy as np\n"
        f"sys.path.insert(0, {HERE!r})\n"
        "import velkleaf_peers as p\n"
        "run = p.ctypes_extraction(p.load_library(sys.argv[1]))\n"
        "mask = np.ascontiguousarray(cv2.imread(sys.argv[2], cv2.IMREAD_GRAYSCALE))\n"
        "run(mask[:8, :8].copy())\n"  # the library loaded and initialised
        "run.outputs(*mask.shape)\n"  # the caller's planes resident
        "def status(key):\n"
        "    for line in open('/proc/self/status'):\n"
        "        if line.startswith(key): return int(line.split()[1]) * 1024\n"
        "open('/proc/self/clear_refs', 'w').write('5')\n"
        "before = status('VmRSS:')\n"
        "run(mask)\n"
        "print((status('VmHWM:') - before) / mask.size)\n")
    out = subprocess.run([sys.executable, "-c", code, lib_path, mask_path], capture_output=True, text=True,
                         check=True)
    return float(out.stdout.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lib", default=os.path.join(ROOT, "build-bench", "velkleaf", "libvelkleaf.so"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--zs-repeat", type=int, default=1)
    parser.add_argument("masks", nargs="*")
    args = parser.parse_args()

    cv2.setNumThreads(1)
    from skimage.morphology import skeletonize
    has_ximgproc = hasattr(cv2, "ximgproc")
    if not has_ximgproc:
        print("cv2.ximgproc is missing (python3-opencv without the contrib modules): no Zhang-Suen column")

    lib = load_library(args.lib)
    extraction = package_extraction()
    via = "leafkit.leaves" if extraction else "ctypes"
    extraction = extraction or ctypes_extraction(lib)
    skeleton = skeleton_call(lib)
    zhang_suen = lambda m: cv2.ximgproc.thinning(m, thinningType=cv2.ximgproc.THINNING_ZHANGSUEN)
    print(f"library {args.lib}, extraction through {via}; median of {args.repeat} ms per mask "
          f"(Zhang-Suen: {args.zs_repeat})")

    header = f"{'mask':44} {'extract':>8} {'skel':>7} {'skimage':>8} {'ZS':>8} {'ZS/ext':>7} {'sk/ext':>7} {'ZS/skel':>7}"
    print(header)
    ratios = {"zs_ext": [], "sk_ext": [], "zs_skel": []}
    masks = args.masks or default_masks()
    for path in masks:
        mask = np.ascontiguousarray(cv2.imread(path, cv2.IMREAD_GRAYSCALE))
        extraction(mask)  # warm caches and page tables as a batch run would
        t_ext = median_ms(extraction, mask, args.repeat)
        t_skel = median_ms(skeleton, mask, args.repeat)
        t_sk = median_ms(lambda m: skeletonize(m > 0), mask, args.repeat)
        t_zs = median_ms(zhang_suen, mask, args.zs_repeat) if has_ximgproc else float("nan")
        name = os.path.relpath(path, ROOT)
        line = f"{name[-44:]:44} {t_ext:8.1f} {t_skel:7.1f} {t_sk:8.1f} {t_zs:8.1f}"
        if has_ximgproc:
            ratios["zs_ext"].append(t_zs / t_ext)
            ratios["zs_skel"].append(t_zs / t_skel)
            line += f" {t_zs / t_ext:7.1f}"
        else:
            line += f" {'-':>7}"
        ratios["sk_ext"].append(t_sk / t_ext)
        line += f" {t_sk / t_ext:7.2f}"
        line += f" {t_zs / t_skel:7.1f}" if has_ximgproc else f" {'-':>7}"
        print(line, flush=True)

    print("\ngeometric mean over the masks (goal):")
    if has_ximgproc:
        print(f"  Zhang-Suen / extraction   {geometric_mean(ratios['zs_ext']):7.1f}  (>= {GOAL_EXTRACTION_VS_ZS:g})")
    print(f"  skimage / extraction      {geometric_mean(ratios['sk_ext']):7.2f}  (>= {GOAL_EXTRACTION_VS_SKIMAGE:g})")
    if has_ximgproc:
        print(f"  Zhang-Suen / skeleton     {geometric_mean(ratios['zs_skel']):7.1f}  (>= {GOAL_SKELETON_VS_ZS:g})")

    full_frames = [p for p in masks if cv2.imread(p, cv2.IMREAD_GRAYSCALE).shape == (2448, 2048)][:3]
    peaks = [peak_bytes_per_pixel(args.lib, p) for p in full_frames]
    if peaks:
        print(f"  peak RSS added per 2448 x 2048 extraction, bytes per pixel: "
              f"{' '.join(f'{p:.1f}' for p in peaks)}  (<= {GOAL_BYTES_PER_PIXEL:g})")


if __name__ == "__main__":
    main()
