// SPDX-License-Identifier: BSD-3-Clause
#include "photo_masks.h"

#include "image_files.h"

#include <sstream>
#include <stdexcept>

namespace leafkit {
namespace {

const char* const kRoiHelp = "Region examined, in photo pixels: X0,Y0,X1,Y1 (X1, Y1 exclusive)";

std::string presetList()
{
    std::string list;
    for (const std::string& name : photomask::presetNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::string recipesFooter()
{
    std::string footer = "Presets (each a recipe tuned to one imaging setup):\n";
    for (const std::string& name : photomask::presetNames())
        footer += photomask::presetRecipe(*photomask::presetFromName(name)) + "\n";
    return footer;
}

cv::Rect parseRoi(const std::string& text)
{
    std::istringstream in(text);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char c1 = 0, c2 = 0, c3 = 0;
    if (!(in >> x0 >> c1 >> y0 >> c2 >> x1 >> c3 >> y1) || c1 != ',' || c2 != ',' || c3 != ',' || !(in >> std::ws).eof())
        throw std::runtime_error("--roi " + text + ": expected X0,Y0,X1,Y1 (four integers)");
    if (x1 <= x0 || y1 <= y0) throw std::runtime_error("--roi " + text + ": X1 must exceed X0 and Y1 exceed Y0");
    return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}

photomask::Options maskOptions(const PhotoMaskSettings& settings)
{
    photomask::Options options;
    if (!settings.roi.empty()) options.roi = parseRoi(settings.roi);
    options.potRow = settings.potRow;
    options.minSize = settings.minSize;
    if (!settings.keep.empty())
        options.keep = settings.keep == "largest" ? photomask::Keep::Largest : photomask::Keep::Near;
    return options;
}

photomask::Preset presetOf(const PhotoMaskSettings& settings)
{
    if (const auto preset = photomask::presetFromName(settings.preset)) return *preset;
    throw std::runtime_error("unknown preset '" + settings.preset + "' (known: " + presetList() + ")");
}

}  // namespace

CLI::Option* addPresetOption(CLI::App& cmd, const std::string& name, PhotoMaskSettings& settings)
{
    return cmd.add_option(name, settings.preset, "Segmentation recipe: " + presetList())
        ->check(CLI::IsMember(photomask::presetNames()));
}

void addPhotoMaskOptions(CLI::App& cmd, PhotoMaskSettings& settings)
{
    cmd.add_option("--roi", settings.roi, kRoiHelp);
    cmd.add_option("--pot-row", settings.potRow, "Pot top row: nothing from this row down is plant")
        ->check(CLI::NonNegativeNumber);
    cmd.add_option("--min-size", settings.minSize, "Smallest component kept, in pixels (default 200)")
        ->check(CLI::PositiveNumber);
    cmd.add_option("--keep", settings.keep, "Components kept: largest, or near (default: those near the largest)")
        ->check(CLI::IsMember({"largest", "near"}));
    cmd.footer(recipesFooter());
}

PhotoMaskFiles photoMaskFiles(const std::filesystem::path& photo, const std::filesystem::path& folder)
{
    const std::string stem = photo.stem().string();
    return {folder / (stem + ".png"), folder / (stem + "_overlay.png")};
}

nlohmann::ordered_json maskPhoto(const std::filesystem::path& photo, const std::filesystem::path& folder,
                                 const PhotoMaskSettings& settings)
{
    const PhotoMaskFiles files = photoMaskFiles(photo, folder);
    std::error_code same;
    if (std::filesystem::equivalent(photo, files.mask, same))
        throw std::runtime_error(photo.string() + ": its mask would overwrite it; choose another --out folder");
    const cv::Mat colour = readColourImage(photo);
    const photomask::Result result = photomask::maskFromPhoto(colour, presetOf(settings), maskOptions(settings));
    if (!result.ok()) throw std::runtime_error(photo.string() + ": " + result.problem);
    writeImage(files.mask, result.mask);
    try {
        writeImage(files.overlay, photomask::drawOverlay(colour, result));
    } catch (...) {
        std::filesystem::remove(files.mask, same);
        throw;
    }
    return {{"photo", photo.string()},
             {"mask", files.mask.string()},
             {"overlay", files.overlay.string()},
             {"plant_pixels", cv::countNonZero(result.mask)},
             {"roi", {result.roi.x, result.roi.y, result.roi.br().x, result.roi.br().y}},
             {"pot_row", result.potRow < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(result.potRow)}};
}

}  // namespace leafkit
