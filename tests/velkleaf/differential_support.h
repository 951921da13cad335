/* SPDX-License-Identifier: BSD-3-Clause */
// What the differential tests share: the table of seeded random masks, the real masks at
// hand, and a byte-for-byte comparison.
#ifndef LEAFKIT_TESTS_VELKLEAF_DIFFERENTIAL_SUPPORT_H
#define LEAFKIT_TESTS_VELKLEAF_DIFFERENTIAL_SUPPORT_H

#include "tests/velkleaf/random_masks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace differential {

using random_masks::Kind;

// Under the sanitizers every case runs several times slower: fewer seeds, no full frames,
// and masks of 100,000 pixels or more only as plants.
#ifdef LEAFKIT_SANITIZED_BUILD
inline constexpr int kCaseDivisor = 4;
inline constexpr bool kFullFrames = false;
inline constexpr bool kEveryKindOnLargeMasks = false;
#else
inline constexpr int kCaseDivisor = 1;
inline constexpr bool kFullFrames = true;
inline constexpr bool kEveryKindOnLargeMasks = true;
#endif

struct SizeBand {
    const char* name;
    int minRows, maxRows, minCols, maxCols;
    int seeds;  // masks per kind
};

// Sizes from a single pixel to both sides of the large-image path and the camera's frame.
inline const SizeBand kBands[] = {
    {"tiny", 1, 12, 1, 12, 200},
    {"small", 13, 80, 13, 80, 120},
    {"medium", 150, 400, 150, 400, 12},
    {"just below the large-image path", 999, 999, 1001, 1001, 1},
    {"exactly the large-image path", 1000, 1000, 1000, 1000, 1},
};
inline const SizeBand kFullFrameBand{"full frame", 2448, 2448, 2048, 2048, 1};

inline bool sameBytes(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return a.type() == b.type() && a.size() == b.size() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

// Calls check(mask, label) for every seeded mask of every kind in the bands.
inline void forEachRandomMask(const std::function<void(const cv::Mat&, const std::string&)>& check)
{
    std::vector<SizeBand> bands(std::begin(kBands), std::end(kBands));
    if (kFullFrames) bands.push_back(kFullFrameBand);
    std::uint32_t seed = 1;
    for (const SizeBand& band : bands)
        for (Kind kind : random_masks::kAllKinds) {
            const bool wide = band.maxRows * band.maxCols > 100'000;
            if (wide && !kEveryKindOnLargeMasks && kind != Kind::Plant) continue;
            // Noise and mixed blobs on the big frames say nothing the small ones do not.
            if (wide && band.minRows > 1000 && kind != Kind::Plant && kind != Kind::MixedValues) continue;
            const int seeds = std::max(1, band.seeds / (wide ? 1 : kCaseDivisor));
            for (int i = 0; i < seeds; ++i, ++seed) {
                random_masks::Generator gen(seed);
                const int rows = gen.uniform(band.minRows, band.maxRows);
                const int cols = gen.uniform(band.minCols, band.maxCols);
                const std::string label = std::string(band.name) + ", " + random_masks::nameOf(kind) + ", seed " +
                                          std::to_string(seed) + ", " + std::to_string(rows) + " x " +
                                          std::to_string(cols);
                check(gen.mask(kind, rows, cols), label);
            }
        }
}

// Every real mask: the bundled samples and the shared data folder when it is present.
inline std::vector<std::string> realMaskPaths()
{
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    const auto collect = [&](const fs::path& dir) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
    };
    if (const char* source = std::getenv("LEAFKIT_SOURCE_DIR")) collect(fs::path(source) / "data" / "samples");
    if (const char* data = std::getenv("LEAFKIT_DATA_DIR")) collect(fs::path(data) / "openalea-phenomenal");
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace differential

#endif
