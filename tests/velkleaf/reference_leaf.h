/* SPDX-License-Identifier: BSD-3-Clause */
// The plain whole-frame versions of leaf stages, kept beside the tests as the reference
// that the library's versions must match exactly.
#ifndef LEAFKIT_TESTS_VELKLEAF_REFERENCE_LEAF_H
#define LEAFKIT_TESTS_VELKLEAF_REFERENCE_LEAF_H

#include <opencv2/core.hpp>

#include <vector>

namespace reference {

// The stem image dilated five times by the 3 x 3 square, then the points up to and
// including the first that lands on it.
std::vector<cv::Point> cutAtStem(std::vector<cv::Point> points, const cv::Mat& stemMask);

// The largest region flooded over the whole mask.
void keepLargestRegion(const cv::Mat& mask, cv::Mat& result);

}  // namespace reference

#endif
