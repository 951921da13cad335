/* SPDX-License-Identifier: BSD-3-Clause */
// The plain, whole-raster versions of the skeleton stages, kept beside the tests as the
// reference that the fast library versions must match byte for byte.
#ifndef LEAFKIT_TESTS_VELKLEAF_REFERENCE_SKELETON_H
#define LEAFKIT_TESTS_VELKLEAF_REFERENCE_SKELETON_H

#include <opencv2/core.hpp>

namespace reference {

// Both sub-iterations test every interior pixel of the raster, and the result is masked
// by the rounded 3 x 3 L2 distance transform being at least 2.
cv::Mat skeletonThinning(const cv::Mat& src);

// skeletonFast with the whole-frame stages: every dilation, threshold and resize of the
// large-image path over the whole enlarged frame, and the plain thinning.
cv::Mat skeletonFast(const cv::Mat& src);

// Row and column passes over every pixel of the raster until neither deletes anything.
cv::Mat lutThinning(const cv::Mat& src);

// One filled disc drawn per deep ridge point, on full-size rasters.
cv::Mat ridgePoints(const cv::Mat& mask);

}  // namespace reference

#endif
