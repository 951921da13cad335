# SPDX-License-Identifier: BSD-3-Clause
"""leafkit leaves' report outputs from end to end: the tables on real masks, and
report.html opened by a real headless Chromium from disk."""
import csv
import os
import pathlib
import shutil
import statistics
import subprocess

import pytest

from browser import Browser

CLI = os.environ["LEAFKIT_CLI"]
SOURCE = pathlib.Path(os.environ["LEAFKIT_SOURCE_DIR"])
SAMPLES = SOURCE / "data" / "samples"
SHARED = pathlib.Path(os.environ.get("LEAFKIT_DATA_DIR", SOURCE.parent / "shared" / "data"))
# Screenshots are kept beside the build for a person to look at.
SCREENSHOT_DIR = pathlib.Path(os.environ.get("LEAFKIT_SCREENSHOT_DIR", "."))
PAGE_WIDTH = 1280

# The bundled masks named as views of two plants, and a file that is no image.
VIEWS = {
    "plantA_0.png": "phenoarch_leaf_extension_90.png",
    "plantA_90.png": "phenoarch_plant_6_90.png",
    "plantB_0.png": "phenoarch_plant_4_90.png",
}
BROKEN = "plantB_90.png"


def run_leaves(inputs, out, *options):
    return subprocess.run([CLI, "leaves", *map(str, inputs), "--out", str(out), "--jobs", "2", *options],
                          capture_output=True, text=True, timeout=600)


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


@pytest.fixture(scope="module")
def views_run(tmp_path_factory):
    folder = tmp_path_factory.mktemp("views")
    for name, sample in VIEWS.items():
        shutil.copyfile(SAMPLES / sample, folder / name)
    (folder / BROKEN).write_text("not an image")
    out = folder / "out"
    result = run_leaves([folder], out, "--name-fields", "plant,view", "--group-by", "plant", "--px-size", "0.5")
    return folder, out, result


def test_a_broken_view_fails_alone(views_run):
    folder, out, result = views_run
    assert result.returncode == 1
    assert f"{folder / BROKEN}: " in result.stderr
    assert sorted(p.name for p in out.iterdir()) == sorted(
        ["leaves.csv", "leaves.json", "plants.csv", "groups.csv", "report.html"]
        + [n.replace(".png", s) for n in VIEWS for s in ("_overview.png", "_annotated.png")])


def test_plants_csv_has_a_row_per_image_with_name_fields(views_run):
    folder, out, _ = views_run
    rows = read_csv(out / "plants.csv")
    assert [r["image"] for r in rows] == [str(folder / n) for n in sorted([*VIEWS, BROKEN])]
    leaves = read_csv(out / "leaves.csv")
    for row in rows:
        plant, view = pathlib.Path(row["image"]).stem.split("_")
        assert (row["plant"], row["view"]) == (plant, view)
        if row["image"].endswith(BROKEN):
            assert row["status"] == "error" and row["error"].startswith(row["image"])
            assert all(row[c] == "" for c in ("leaf_count", "traced_leaves", "stem_diameter_px", "stem_diameter_mm",
                                              "width_px", "height_px", "annotated"))
            continue
        assert row["status"] == "ok" and row["error"] == ""
        own = [leaf for leaf in leaves if leaf["image"] == row["image"]]
        assert int(row["leaf_count"]) == len(own)
        assert int(row["traced_leaves"]) == sum(1 for leaf in own if leaf["tip_x"] != "")
        assert float(row["stem_diameter_mm"]) == pytest.approx(float(row["stem_diameter_px"]) * 0.5)
        assert (row["width_px"], row["height_px"]) == ("2048", "2448")
        assert (out / row["annotated"]).is_file()


def test_groups_csv_takes_the_most_leaves_of_any_view(views_run):
    _, out, _ = views_run
    plants = read_csv(out / "plants.csv")
    groups = read_csv(out / "groups.csv")
    assert [g["plant"] for g in groups] == ["plantA", "plantB"]
    for group in groups:
        views = [p for p in plants if p["plant"] == group["plant"]]
        ok = [p for p in views if p["status"] == "ok"]
        best = max(ok, key=lambda p: int(p["leaf_count"]))
        assert (int(group["views"]), int(group["views_analysed"])) == (len(views), len(ok))
        assert int(group["max_leaf_count"]) == int(best["leaf_count"])
        assert group["max_leaf_image"] == best["image"]
        assert float(group["median_stem_diameter_px"]) == pytest.approx(
            statistics.median(float(p["stem_diameter_px"]) for p in ok))


@pytest.mark.skipif(not (SHARED / "openalea-phenomenal" / "leaf_extension").is_dir(),
                    reason="the shared data set is not on this machine")
def test_four_views_of_the_ten_leaf_plant_give_nine(tmp_path):
    views = SHARED / "openalea-phenomenal" / "leaf_extension"
    result = run_leaves(sorted(views.glob("*.png")), tmp_path, "--name-fields", "plant,view", "--name-sep", "/",
                        "--group-by", "plant", "--no-report")
    assert result.returncode == 0, result.stderr
    counts = {pathlib.Path(r["image"]).stem: int(r["leaf_count"]) for r in read_csv(tmp_path / "plants.csv")}
    assert counts == {"0": 5, "90": 9, "180": 3, "270": 7}
    [group] = read_csv(tmp_path / "groups.csv")
    assert (group["plant"], group["views_analysed"], group["max_leaf_count"]) == (str(views), "4", "9")
    assert group["max_leaf_image"] == str(views / "90.png")
    assert not (tmp_path / "report.html").exists()
    assert not list(tmp_path.glob("*_annotated.png"))


def test_group_by_must_name_a_field(tmp_path):
    result = run_leaves([SAMPLES], tmp_path, "--name-fields", "plant,view", "--group-by", "date")
    assert result.returncode != 0
    assert "--group-by" in result.stderr and "'date' is not one of the --name-fields" in result.stderr
    assert not tmp_path.exists() or not any(tmp_path.iterdir())


def test_report_opens_in_chromium_quiet_local_with_charts_and_gallery(views_run):
    _, out, _ = views_run
    with Browser() as browser:
        session = browser.open_page((out / "report.html").as_uri(), PAGE_WIDTH, 900)
        page = browser.evaluate(session, """({
            charts: document.querySelectorAll('svg.chart').length,
            bars: document.querySelectorAll('svg.chart rect').length,
            thumbnails: [...document.querySelectorAll('.gallery img')].map(i => i.complete && i.naturalWidth > 0),
            links: [...document.querySelectorAll('.gallery a')].map(a => a.getAttribute('href')),
            groupRows: document.querySelectorAll('#groups tr').length,
            failures: document.querySelectorAll('ul.failed li').length,
            scripts: document.scripts.length,
            height: document.documentElement.scrollHeight })""")
        SCREENSHOT_DIR.mkdir(parents=True, exist_ok=True)
        browser.screenshot(session, SCREENSHOT_DIR / "report_top.png", PAGE_WIDTH, 1400)
        browser.screenshot(session, SCREENSHOT_DIR / "report_full.png", PAGE_WIDTH, page["height"])
        problems = browser.problems()
        urls = browser.requested_urls()
    assert problems == []
    assert all(u.startswith(("file://", "data:")) for u in urls), urls
    assert page["charts"] == 4 and page["bars"] > 4
    assert page["thumbnails"] == [True] * len(VIEWS)
    assert sorted(page["links"]) == sorted(n.replace(".png", "_annotated.png") for n in VIEWS)
    assert page["groupRows"] == 3 and page["failures"] == 1 and page["scripts"] == 0
    assert (SCREENSHOT_DIR / "report_full.png").stat().st_size > 10_000
