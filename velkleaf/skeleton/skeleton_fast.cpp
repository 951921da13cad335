// SPDX-License-Identifier: BSD-3-Clause
// Skeleton at the mask's own size; very large masks are thinned at a reduced size first.
#include "velkleaf/skeleton/skeleton.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Box into which the thick shape of a large mask is fitted for the first thinning.
constexpr int kCoarseThinningBox = 2000;

// The coarse skeleton is enlarged to this multiple of the mask's size before it is
// thickened and brought back, so that the band it leaves follows the full-size grid.
constexpr int kSkeletonEnlargement = 2;

// One dilation with OpenCV's default 3 x 3 rectangle.
void dilateOnce(cv::Mat& image)
{
    cv::dilate(image, image, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
}

// Halves round to the even integer; a side never shrinks to nothing.
int scaledSide(int side, double scale) { return std::max(1, static_cast<int>(std::nearbyint(side * scale))); }

// rect grown by margin on every side and clipped to an image of the given size.
cv::Rect grownWithin(cv::Rect rect, int margin, cv::Size size)
{
    return cv::Rect(rect.x - margin, rect.y - margin, rect.width + 2 * margin, rect.height + 2 * margin) &
           cv::Rect(cv::Point(0, 0), size);
}

// rect grown outward to even corners, so that it covers whole 2 x 2 blocks; image sides are even.
cv::Rect evenBlocks(cv::Rect rect)
{
    const int left = rect.x & ~1, top = rect.y & ~1;
    const int right = (rect.x + rect.width + 1) & ~1, bottom = (rect.y + rect.height + 1) & ~1;
    return cv::Rect(left, top, right - left, bottom - top);
}

// The mask dilated once. Only the plant's bounding box grown by one pixel can change;
// a dilation there reads the same neighbours as one of the whole frame.
cv::Mat dilatedPlant(const cv::Mat& src)
{
    cv::Mat dilated(src.size(), CV_8UC1, cv::Scalar(0));
    const cv::Rect bounds = foregroundBounds(src);
    if (bounds.empty()) return dilated;
    const cv::Rect window = grownWithin(bounds, 1, src.size());
    cv::dilate(src(window), dilated(window), cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    return dilated;
}

// The enlarged band binarized, dilated twice and halved, as the whole frame would give it:
// outside its bounding box grown by two pixels and rounded out to whole 2 x 2 blocks the
// band is 0 and stays 0, and cv::resize halves an image of even sides by exactly the mean of
// each 2 x 2 block, rounded half up, wherever the block lies.
cv::Mat halvedThickBand(cv::Mat band, cv::Size size)
{
    cv::Mat halved(size, CV_8UC1, cv::Scalar(0));
    const cv::Rect bounds = foregroundBounds(band);
    if (bounds.empty()) return halved;
    const cv::Rect window = evenBlocks(grownWithin(bounds, 2, band.size()));
    cv::Mat part = band(window);
    binarizeImage(part, kMaskForeground);
    cv::dilate(part, part, cv::Mat(), cv::Point(-1, -1), 2, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::resize(part, halved(cv::Rect(window.x / 2, window.y / 2, window.width / 2, window.height / 2)),
               cv::Size(window.width / 2, window.height / 2), 0, 0, cv::INTER_LINEAR);
    return halved;
}

cv::Mat largeImageSkeleton(const cv::Mat& src)
{
    cv::Mat coarse = dilatedPlant(src);
    resizeToFit(coarse, coarse, kCoarseThinningBox, kCoarseThinningBox);
    binarizeImage(coarse, kMaskForeground);

    cv::Mat band = skeletonThinning(coarse);
    coarse.release();  // each full-size buffer is let go as soon as it is spent: peak memory
    resizeToFit(band, band, kSkeletonEnlargement * src.cols, kSkeletonEnlargement * src.rows);
    if (band.cols == kSkeletonEnlargement * src.cols && band.rows == kSkeletonEnlargement * src.rows) {
        const cv::Mat halved = halvedThickBand(std::move(band), src.size());
        return skeletonThinning(halved);
    }
    binarizeImage(band, kMaskForeground);
    dilateOnce(band);
    dilateOnce(band);
    cv::resize(band, band, cv::Size(src.cols, src.rows), 0, 0, cv::INTER_LINEAR);
    return skeletonThinning(band);
}

}  // namespace

bool isLargeImage(int rows, int cols) { return std::int64_t{rows} * cols >= kLargeImagePixels; }

cv::Mat skeletonFast(const cv::Mat& src)
{
    if (!isSingleChannelImage(src)) return cv::Mat();
    if (!isLargeImage(src.rows, src.cols)) return skeletonThinning(src);
    return largeImageSkeleton(src);
}

void resizeToFit(const cv::Mat& src, cv::Mat& dst, int boxWidth, int boxHeight)
{
    if (src.empty()) {
        dst = src.clone();
        return;
    }
    const double scale = std::min(static_cast<double>(boxWidth) / src.cols, static_cast<double>(boxHeight) / src.rows);
    cv::Mat resized;
    cv::resize(src, resized, cv::Size(scaledSide(src.cols, scale), scaledSide(src.rows, scale)), 0, 0,
               cv::INTER_LINEAR);
    dst = resized;
}

void binarizeImage(cv::Mat& image, unsigned char value) { cv::threshold(image, image, 0, value, cv::THRESH_BINARY); }
