// SPDX-License-Identifier: BSD-3-Clause
// `leafkit leaves`: the main job's options and help; the batch itself is runLeafJob.
#include "tools/leafkit/leaf_run.h"
#include "tools/leafkit/option_checks.h"
#include "tools/leafkit/photo_masks.h"
#include "tools/leafkit/subcommand_registry.h"

#include <algorithm>
#include <memory>

namespace leafkit {
namespace {

constexpr const char* kDefaultOut = "out";

void attachLeaves(CLI::App& app)
{
    auto request = std::make_shared<LeafJobRequest>();
    request->outDir = kDefaultOut;
    auto* cmd = app.add_subcommand("leaves", "Main job: find every leaf of upright maize plants in their masks");
    cmd->footer(
        "Reads side-view plant masks (one upright plant each, stem base toward the bottom rows;\n"
        "PNG, TIFF, BMP or JPEG, 8/16 bit, gray or colour: any nonzero pixel is plant, JPEG pixels\n"
        "are plant from a brightest channel of 128 up). Folders are searched for images, sorted\n"
        "by path. Writes into --out:\n"
        "  leaves.csv   one row per leaf: image, leaf (1-based), tip_x, tip_y, base_x, base_y,\n"
        "               base_angle_deg, chord_angle_deg, leaf_length_px, chord_length_px,\n"
        "               stem_diameter_px (with --px-size a _mm column beside each length)\n"
        "  leaves.json  the same per image, with the toolkit version, input names and run date\n"
        "  NAME_overview.png  per image: kept skeleton green, stem yellow, leaves in colour,\n"
        "               tip candidates ringed red\n"
        "Pixels: x = column, y = row from the top-left. Angles: |270 - direction| in degrees,\n"
        "direction in image orientation (0 right, 90 down), so up 0, left 90, down 180, right\n"
        "270; base angle: from the base toward the leaf's fifth-last point, chord angle: from\n"
        "the base to the tip. Lengths in pixels: along the leaf path, and straight base to tip.\n"
        "A leaf with no path to the stem has empty cells (null in JSON).\n"
        "An image that cannot be used (unreadable, too large, a colour photograph rather than a\n"
        "mask) gets a one-line error naming it; one that can be analysed but shows no plant (no\n"
        "background, under 32 pixels on a side) or whose overview cannot be written keeps its\n"
        "rows and gets a warning in its table and in the JSON. The others are still done, and\n"
        "the exit status is then 1.\n"
        "--jobs is capped at the number of cores and at one worker per 512 MiB of available\n"
        "memory; results do not depend on it. Outputs are replaced atomically. On Ctrl-C\n"
        "(SIGINT, SIGTERM) the run stops and writes the tables of the images finished so far.");
    cmd->add_option("IMAGE", request->inputs, "Plant masks (photographs with --photo) or folders of them")->required();
    cmd->add_option("--out", request->outDir, "Output folder")->capture_default_str();
    cmd->add_option("--px-size", request->pixelSizeMm, "Pixel size in millimetres: adds lengths in mm")
        ->check(finiteAboveZero());
    cmd->add_option("--jobs", request->jobs, "Worker processes (default and cap: one per core)")
        ->check(wholeNumberFromOne());
    const LeafPhotoStep maskPhotosFirst = addLeafPhotoOptions(*cmd);
    cmd->callback([request, maskPhotosFirst] {
        LeafJobRequest run = *request;
        const int masking = maskPhotosFirst(run);
        if (const int status = std::max(masking, runLeafJob(run)); status != 0) throw CLI::RuntimeError(status);
    });
}

const RegisterSubcommand kLeaves{{"leaves", "velkleaf", attachLeaves}};

}  // namespace
}  // namespace leafkit
