// SPDX-License-Identifier: BSD-3-Clause
// The fast skeleton stages against their plain whole-raster references, byte for byte, on
// seeded random masks of many sizes and on every real mask that is at hand.
#include "differential_support.h"
#include "reference_skeleton.h"
#include "skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace differential;
using Stage = std::function<cv::Mat(const cv::Mat&)>;

constexpr std::size_t kMaxRawTableThinningPixels = 80 * 80;

void expectSame(const Stage& fast, const Stage& plain, const cv::Mat& mask, const std::string& label)
{
    EXPECT_TRUE(sameBytes(fast(mask), plain(mask))) << label;
}

TEST(SkeletonDifferential, ThinningMatchesTheWholeRasterThinning)
{
    forEachRandomMask([](const cv::Mat& mask, const std::string& label) {
        expectSame(skeletonThinning, reference::skeletonThinning, mask, label);
    });
}

TEST(SkeletonDifferential, TableThinningMatchesTheWholeRasterPasses)
{
    forEachRandomMask([](const cv::Mat& mask, const std::string& label) {
        // Whole blobs take the plain passes one sweep per pixel of depth: small masks only.
        if (mask.total() <= kMaxRawTableThinningPixels) expectSame(lutThinning, reference::lutThinning, mask, label);
        // The pipeline hands it skeletons: lines one or two pixels wide.
        expectSame(lutThinning, reference::lutThinning, reference::skeletonThinning(mask), label + ", thinned");
    });
}

TEST(SkeletonDifferential, RealMasks)
{
    const std::vector<std::string> paths = realMaskPaths();
    if (paths.empty()) GTEST_SKIP() << "no real mask found";
    for (const std::string& path : paths) {
        const cv::Mat mask = cv::imread(path, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(mask.empty()) << path;
        expectSame(skeletonThinning, reference::skeletonThinning, mask, path);
        const cv::Mat skeleton = skeletonFast(mask);
        expectSame(lutThinning, reference::lutThinning, skeleton, path + ", skeleton");
#ifdef LEAFKIT_SANITIZED_BUILD
        break;  // one full frame is enough to run every line under the sanitizers
#endif
    }
}

}  // namespace
