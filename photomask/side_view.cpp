// SPDX-License-Identifier: BSD-3-Clause
// Placing a photo's mask in the side-view frame the leaf extraction was made for, and
// bringing what is found there back to photo pixels.
#include "photomask/photomask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace photomask {
namespace {

constexpr int kSideViewRows = 2448;
constexpr int kSideViewPotRow = 2200;

int lowestPlantRow(const cv::Mat& mask)
{
    for (int y = mask.rows - 1; y >= 0; --y)
        if (cv::countNonZero(mask.row(y)) > 0) return y;
    return mask.rows - 1;
}

}  // namespace

SideViewPlacement sideViewPlacement(const cv::Mat& mask, int potRow)
{
    SideViewPlacement placement;
    placement.scale = std::max(1, kSideViewRows / std::max(1, mask.rows));
    const int base = potRow >= 0 ? potRow : lowestPlantRow(mask);
    placement.offsetY = std::max(0, kSideViewPotRow - base * placement.scale);
    placement.frame = cv::Size(mask.cols * placement.scale,
                               std::max(kSideViewRows, placement.offsetY + mask.rows * placement.scale));
    return placement;
}

cv::Mat placeInSideView(const cv::Mat& mask, const SideViewPlacement& placement)
{
    cv::Mat enlarged;
    cv::resize(mask, enlarged, {}, placement.scale, placement.scale, cv::INTER_NEAREST);
    cv::Mat frame = cv::Mat::zeros(placement.frame, mask.type());
    enlarged.copyTo(frame(cv::Rect(0, placement.offsetY, enlarged.cols, enlarged.rows)));
    return frame;
}

cv::Point photoPoint(cv::Point framed, const SideViewPlacement& placement)
{
    return {framed.x / placement.scale, (framed.y - placement.offsetY) / placement.scale};
}

double photoLength(double framed, const SideViewPlacement& placement) { return framed / placement.scale; }

cv::Mat photoPicture(const cv::Mat& framed, cv::Size photo, const SideViewPlacement& placement)
{
    const cv::Rect shown(0, placement.offsetY, photo.width * placement.scale, photo.height * placement.scale);
    // Each photo pixel takes the brightest of the framed pixels it covers: the overview's
    // paths are one framed pixel wide, and averaging would fade them into the black
    // between them, losing the leaf colours the annotated picture is drawn from.
    const cv::Mat blockMaximum = cv::Mat::ones(placement.scale, placement.scale, CV_8U);
    const cv::Point blockCorner(0, 0);
    cv::Mat brightest;
    cv::dilate(framed(shown & cv::Rect(0, 0, framed.cols, framed.rows)), brightest, blockMaximum, blockCorner);
    cv::Mat picture;
    cv::resize(brightest, picture, photo, 0, 0, cv::INTER_NEAREST);
    return picture;
}

}  // namespace photomask
