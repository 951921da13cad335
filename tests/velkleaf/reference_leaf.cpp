// SPDX-License-Identifier: BSD-3-Clause
// Leaf stages as they were before they stopped working on whole frames: only the tests
// compile this; it is the yardstick.
#include "reference_leaf.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace reference {

std::vector<cv::Point> cutAtStem(std::vector<cv::Point> points, const cv::Mat& stemMask)
{
    constexpr int kStemCutDistance = 5;
    if (points.empty()) return points;
    cv::Mat near = stemMask.clone();
    for (int i = 0; i < kStemCutDistance; ++i) cv::dilate(near, near, cv::Mat());
    const auto atStem = std::find_if(points.begin(), points.end(), [&](const cv::Point& p) {
        return near.at<unsigned char>(p.y, p.x) != 0;
    });
    if (atStem != points.end()) points.erase(atStem + 1, points.end());
    return points;
}

}  // namespace reference
