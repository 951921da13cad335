// SPDX-License-Identifier: BSD-3-Clause
// Leaf stages that stopped working on whole frames, against their whole-frame references.
#include "tests/velkleaf/differential_support.h"
#include "tests/velkleaf/reference_leaf.h"
#include "velkleaf/graph/leaf_path.h"
#include "velkleaf/leaf/largest_region.h"
#include "velkleaf/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <string>
#include <vector>

namespace {

using namespace differential;

TEST(LeafDifferential, WindowedDistanceEqualsTheWholeDistanceMap)
{
    forEachRandomMask([](const cv::Mat& mask, const std::string& label) {
        const cv::Mat whole = distanceMap(mask);
        const WindowedDistance windowed = windowedDistanceMap(mask);
        cv::Mat spread(mask.size(), CV_32FC1);
        for (int r = 0; r < mask.rows; ++r)
            for (int c = 0; c < mask.cols; ++c) spread.at<float>(r, c) = windowed.at(r, c);
        EXPECT_TRUE(sameBytes(spread, whole)) << label;
    });
}

TEST(LeafDifferential, CutAtStemEqualsFiveDilationsOfTheStem)
{
    forEachRandomMask([](const cv::Mat& stem, const std::string& label) {
        random_masks::Generator gen(static_cast<std::uint32_t>(stem.total()));
        std::vector<cv::Point> path;
        for (int i = 0; i < 40; ++i) path.emplace_back(gen.uniform(0, stem.cols - 1), gen.uniform(0, stem.rows - 1));
        for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, path.size()}) {
            const std::vector<cv::Point> points(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_EQ(cutAtStem(points, stem), reference::cutAtStem(points, stem)) << label << ", " << n << " points";
        }
    });
}

// Each flood reserves 440 MB, which the sanitizers make slow to hand out: there, every
// twentieth seeded mask and one real mask.
#ifdef LEAFKIT_SANITIZED_BUILD
constexpr int kFloodStride = 20;
#else
constexpr int kFloodStride = 1;
#endif

TEST(LeafDifferential, LargestRegionOfTheBoxEqualsThatOfTheWholeMask)
{
    int count = 0;
    const auto check = [&count](const cv::Mat& mask, const std::string& label) {
        if (count++ % kFloodStride != 0) return;
        cv::Mat fast, plain;
        keepLargestRegion(mask, fast);
        reference::keepLargestRegion(mask, plain);
        EXPECT_TRUE(sameBytes(fast, plain)) << label;
    };
    forEachRandomMask(check);
    count = 0;
    for (const std::string& path : realMaskPaths()) check(cv::imread(path, cv::IMREAD_GRAYSCALE), path);
}

}  // namespace
