// SPDX-License-Identifier: BSD-3-Clause
#include "photo_masks.h"

#include "subcommand_registry.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace leafkit {
namespace {

// Where `leaves --photo` keeps the masks, below its output folder.
constexpr const char* kMaskFolder = "masks";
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

CLI::Option* addPhotoMaskOptions(CLI::App& cmd, const std::string& presetOption, PhotoMaskSettings& settings)
{
    CLI::Option* preset = cmd.add_option(presetOption, settings.preset, "Segmentation recipe: " + presetList())
                              ->check(CLI::IsMember(photomask::presetNames()));
    cmd.add_option("--roi", settings.roi, kRoiHelp)->needs(preset);
    cmd.add_option("--pot-row", settings.potRow, "Pot top row: nothing from this row down is plant")
        ->check(CLI::NonNegativeNumber)
        ->needs(preset);
    cmd.add_option("--min-size", settings.minSize, "Smallest component kept, in pixels (default 200)")
        ->check(CLI::PositiveNumber)
        ->needs(preset);
    cmd.add_option("--keep", settings.keep, "Components kept: largest, or near (default: those near the largest)")
        ->check(CLI::IsMember({"largest", "near"}))
        ->needs(preset);
    cmd.footer(cmd.get_footer() + recipesFooter());
    return preset;
}

PhotoMaskFiles photoMaskFiles(const ImageInput& photo, const std::filesystem::path& folder)
{
    return {folder / (photo.name + ".png"), folder / (photo.name + "_overlay.png")};
}

nlohmann::ordered_json maskPhoto(const ImageInput& photo, const std::filesystem::path& folder,
                                 const PhotoMaskSettings& settings)
{
    const PhotoMaskFiles files = photoMaskFiles(photo, folder);
    std::error_code same;
    if (std::filesystem::equivalent(photo.path, files.mask, same) ||
        std::filesystem::equivalent(photo.path, files.overlay, same))
        throw std::runtime_error(photo.path + ": its mask would overwrite it; choose another --out folder");
    const cv::Mat colour = readColourImage(photo.path);
    const photomask::Result result = photomask::maskFromPhoto(colour, presetOf(settings), maskOptions(settings));
    if (!result.ok()) throw std::runtime_error(photo.path + ": " + result.problem);
    writeImage(files.mask, result.mask);
    try {
        writeImage(files.overlay, photomask::drawOverlay(colour, result));
    } catch (...) {
        std::filesystem::remove(files.mask, same);
        throw;
    }
    return {{"photo", photo.path},
             {"mask", files.mask.string()},
             {"overlay", files.overlay.string()},
             {"plant_pixels", cv::countNonZero(result.mask)},
             {"roi", {result.roi.x, result.roi.y, result.roi.br().x, result.roi.br().y}},
             {"pot_row", result.potRow < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(result.potRow)}};
}

PhotoBatch maskPhotos(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                      const PhotoMaskSettings& settings, const std::string& prefix)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot create the output folder " + folder.string() + ": " + error.message());
    PhotoBatch batch;
    const ImageInputs inputs = findImageInputs(arguments, folder);
    for (const std::string& message : inputs.errors) {
        std::cerr << prefix << message << '\n';
        batch.failures.push_back({{"photo", nullptr}, {"error", message}});
    }
    for (const ImageInput& photo : inputs.images) {
        try {
            batch.masks.push_back(maskPhoto(photo, folder, settings));
            batch.maskFiles.push_back(batch.masks.back().at("mask").get<std::string>());
        } catch (const std::exception& failure) {
            std::cerr << prefix << failure.what() << '\n';
            batch.failures.push_back({{"photo", photo.path}, {"error", failure.what()}});
        }
    }
    return batch;
}

LeafPhotoStep addLeafPhotoOptions(CLI::App& leaves)
{
    auto settings = std::make_shared<PhotoMaskSettings>();
    addPhotoMaskOptions(leaves, "--photo", *settings);
    leaves.footer(leaves.get_footer() +
                  "--photo PRESET: the inputs are colour photographs; each is masked first (see\n"
                  "`leafkit mask`), the mask and its overlay kept in OUT/masks/, and the leaves are\n"
                  "found in the masks. A photo that cannot be masked gets one line and the others go on.\n");
    return [settings](LeafJobRequest& request) {
        if (settings->preset.empty()) return 0;
        const PhotoBatch batch =
            maskPhotos(request.inputs, std::filesystem::path(request.outDir) / kMaskFolder, *settings, "leafkit: ");
        request.inputs = batch.maskFiles;
        return batch.failures.empty() ? 0 : kExitFailure;
    };
}

}  // namespace leafkit
