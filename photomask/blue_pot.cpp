// SPDX-License-Identifier: BSD-3-Clause
// The blue-pot recipe: a rough excess-green seed, grown with Blobspread, the blue pot
// cut with cyancut's colour test.
#include "photomask/recipes.h"

#include <Blobspread.h>
#include <cyancut.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>

namespace photomask {
namespace {

// Excess green 2G - R - B above this is surely plant: the seed.
constexpr int kSeedExcessGreen = 40;
// At or below this nothing is plant: such pixels are barriers Blobspread never crosses
// (it would otherwise take any pixel with green above 240, white included).
constexpr int kBarrierExcessGreen = 0;
// Nearly gray pixels (brightest minus darkest channel below this) are barriers too: a
// white or warm-white background has green above 240 and a small positive excess green.
constexpr int kBarrierChroma = 30;
constexpr unsigned char kCandidate = 0;
constexpr unsigned char kRegion = 1;
constexpr unsigned char kBarrier = 2;
// One Blobspread call spreads along paths that follow its two pass directions; a few
// more calls reach bright leaf ends that bend against them.
constexpr int kGrowRounds = 8;

// cyancut tests colour only inside a fixed window: the last 150 rows, columns 700..1099,
// of which its two-pixel border clearing spares rows 2..149 of a 152-row canvas and
// columns 700..1097. The photo passes through that window tile by tile.
constexpr int kCanvasRows = 152;
constexpr int kCanvasCols = 1100;
constexpr int kTileTop = 2;
constexpr int kTileLeft = 700;
constexpr int kTileRows = 148;
constexpr int kTileCols = 398;

cv::Mat excessGreen(const cv::Mat& photo)
{
    cv::Mat channels[3];
    cv::split(photo, channels);
    cv::Mat b, g, r;
    channels[0].convertTo(b, CV_32S);
    channels[1].convertTo(g, CV_32S);
    channels[2].convertTo(r, CV_32S);
    return 2 * g - r - b;
}

cv::Mat chroma(const cv::Mat& photo)
{
    cv::Mat channels[3], brightest, darkest;
    cv::split(photo, channels);
    brightest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    darkest = cv::min(cv::min(channels[0], channels[1]), channels[2]);
    return brightest - darkest;
}

// Blobspread's words: blue in bits 0-7, green 8-15, red 16-23 is the memory layout of
// a little-endian BGRA pixel.
cv::Mat colourWords(const cv::Mat& photo)
{
    static_assert(sizeof(std::uint32_t) == 4, "one word per pixel");
    cv::Mat bgra;
    cv::cvtColor(photo, bgra, cv::COLOR_BGR2BGRA);
    return bgra;
}

cv::Mat grownRegion(const cv::Mat& photo, const cv::Rect& roi)
{
    const cv::Mat exg = excessGreen(photo);
    cv::Mat region(photo.size(), CV_8U, cv::Scalar(kBarrier));
    cv::Mat inside = region(roi);
    inside.setTo(kCandidate, (exg(roi) > kBarrierExcessGreen) & (chroma(photo)(roi) >= kBarrierChroma));
    inside.setTo(kRegion, exg(roi) > kSeedExcessGreen);
    const cv::Mat words = colourWords(photo);
    for (int round = 0, before = -1; round < kGrowRounds; ++round) {
        const int now = cv::countNonZero(region == kRegion);
        if (now == before) break;
        before = now;
        Blobspread(reinterpret_cast<const std::uint32_t*>(words.data), region.data, static_cast<unsigned>(region.cols),
                   static_cast<unsigned>(region.rows));
    }
    cv::Mat plant = region == kRegion;
    return plant / 255;
}

// Runs cyancut's colour test (a plant pixel whose red is below both green and blue is
// pot) over one tile of the photo placed in its window.
void cutBlueTile(const cv::Mat planes[3], cv::Mat& plant, const cv::Rect& tile)
{
    cv::Mat canvas[3];
    for (int c = 0; c < 3; ++c) {
        canvas[c] = cv::Mat::zeros(kCanvasRows, kCanvasCols, CV_8U);
        planes[c](tile).copyTo(canvas[c](cv::Rect(kTileLeft, kTileTop, tile.width, tile.height)));
    }
    cv::Mat mask = cv::Mat::zeros(kCanvasRows, kCanvasCols, CV_8U);
    const cv::Rect place(kTileLeft, kTileTop, tile.width, tile.height);
    plant(tile).copyTo(mask(place));
    // The replacement and threshold windows start at row 1750: outside this canvas.
    remove_blue_plot(canvas[2].data, canvas[1].data, canvas[0].data, kCanvasRows, kCanvasCols, mask.data, mask.data,
                     mask.data, 0);
    mask(place).copyTo(plant(tile));
}

void cutBluePot(const cv::Mat& photo, cv::Mat& plant, const cv::Rect& roi)
{
    cv::Mat planes[3];
    cv::split(photo, planes);
    for (int y = roi.y; y < roi.br().y; y += kTileRows)
        for (int x = roi.x; x < roi.br().x; x += kTileCols)
            cutBlueTile(planes, plant,
                        cv::Rect(x, y, std::min(kTileCols, roi.br().x - x), std::min(kTileRows, roi.br().y - y)));
}

}  // namespace

Candidates bluePotCandidates(const cv::Mat& photo, const std::optional<cv::Rect>& roi)
{
    Candidates result;
    result.roi = roi.value_or(cv::Rect(0, 0, photo.cols, photo.rows));
    result.plant = grownRegion(photo, result.roi);
    result.seen = result.plant * 255;
    cutBluePot(photo, result.plant, result.roi);
    return result;
}

}  // namespace photomask
