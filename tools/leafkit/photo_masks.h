/* SPDX-License-Identifier: BSD-3-Clause */
// Colour photographs to plant masks with a photomask preset, for `leafkit mask` and
// `leafkit leaves --photo PRESET`: the options both take, and one photo's run.
#pragma once

#include "photomask.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace leafkit {

struct PhotoMaskSettings {
    std::string preset;      // a photomask preset name; empty: not asked for
    std::string roi;         // "X0,Y0,X1,Y1" or empty
    std::optional<int> potRow;
    std::optional<int> minSize;
    std::string keep;        // "largest", "near" or empty
};

// Adds --roi, --pot-row, --min-size and --keep (and the presets' recipes to the footer);
// the caller adds the preset option itself under its own name.
void addPhotoMaskOptions(CLI::App& cmd, PhotoMaskSettings& settings);
CLI::Option* addPresetOption(CLI::App& cmd, const std::string& name, PhotoMaskSettings& settings);

// The files one photo's masking writes into a folder: <stem>.png (0/255 mask) and
// <stem>_overlay.png.
struct PhotoMaskFiles {
    std::filesystem::path mask, overlay;
};
PhotoMaskFiles photoMaskFiles(const std::filesystem::path& photo, const std::filesystem::path& folder);

// Segments one photo and writes its mask and overlay, each atomically; when the
// overlay cannot be written the mask is removed again, so a photo has both or neither.
// Throws std::runtime_error with one line naming the photo when it cannot be read or
// segmented, or when a file cannot be written. Returns the photo's JSON record.
nlohmann::ordered_json maskPhoto(const std::filesystem::path& photo, const std::filesystem::path& folder,
                                 const PhotoMaskSettings& settings);

}  // namespace leafkit
