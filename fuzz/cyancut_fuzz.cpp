// SPDX-License-Identifier: BSD-3-Clause
// remove_blue_plot and remove_blue_plot_EG on planes, masks and thresholds the fuzzer chooses.
// Besides small images, now and then a camera-sized one reaches the fixed windows (rows
// 1750 .. 2048, columns 630 .. 1099).
#include <cyancut.h>

#include "fuzz/fuzz_input.h"

using namespace leafkit_fuzz;

namespace {

constexpr std::uint8_t kCameraSizedChoice = 255;
constexpr int kClearedBorder = 2;

enum Plane { kRed, kGreen, kBlue, kSecondMask, kLevel, kInputPlanes };
enum Pointer { kMask = kInputPlanes, kPointers };

// Most images are small; one choice in 256 is a camera-sized image, one of a few sizes
// that place the fixed windows whole, cut at their first row and column, ending on the
// image's last row and column, or partly outside. Few sizes, because every new size of
// these large images would be kept by the fuzzer and slow the whole run down.
// Their pixels are uniform, one value per buffer, for the same reason: pixel-by-pixel
// variety there gives the fuzzer endless new counts to keep.
struct Sides {
    int rows, cols;
    bool cameraSized;
};
constexpr Sides kCameraSizes[] = {
    {2049, 1100, true}, {1751, 701, true}, {1930, 900, true}, {1860, 1099, true}, {2100, 1200, true}};
constexpr std::int64_t kCameraFastPixels = 2100 * 1200;

Sides chooseSides(FuzzInput& in)
{
    if (in.byte() == kCameraSizedChoice) return kCameraSizes[in.pick(sizeof(kCameraSizes) / sizeof(kCameraSizes[0]))];
    const int rows = in.side(kSmallSide);
    return {rows, in.side(kSmallSide), false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const bool borderOnly = in.flag();
    const auto [rows, cols, cameraSized] = chooseSides(in);
    const std::uint32_t threshold = in.flag() ? in.byte() : in.word();
    const NullChoice nulls(in);
    const std::int64_t pixels = rasterPixels(rows, cols);
    const bool colourNeeded = !borderOnly;
    bool reads = pixels > 0 && !nulls.nulls(kMask);
    for (int p = 0; p < kInputPlanes && colourNeeded; ++p) reads = reads && !nulls.nulls(p);
    const std::optional<std::size_t> blockSize = rasterBlockSize(pixels, reads, cameraSized ? kCameraFastPixels : kFastPixels);
    if (!blockSize) return 0;

    HeapBlock<unsigned char> mask(*blockSize);
    std::unique_ptr<HeapBlock<unsigned char>> planes[kInputPlanes];
    for (auto& plane : planes) plane = std::make_unique<HeapBlock<unsigned char>>(*blockSize);
    if (*blockSize && cameraSized) {
        std::memset(mask.get(), kMeaningfulPixels[in.pick(sizeof kMeaningfulPixels)], *blockSize);
        for (auto& plane : planes) std::memset(plane->get(), in.byte(), *blockSize);
    } else if (*blockSize) {
        in.fillPixels(mask.get(), rows, cols);
        for (auto& plane : planes) in.fillPixels(plane->get(), rows, cols);
    }
    std::unique_ptr<HeapBlock<unsigned char>> before[kInputPlanes];
    for (int p = 0; p < kInputPlanes; ++p) before[p] = std::make_unique<HeapBlock<unsigned char>>(planes[p]->copy());
    const HeapBlock<unsigned char> maskBefore = mask.copy();

    unsigned char* plane[kInputPlanes];
    for (int p = 0; p < kInputPlanes; ++p) plane[p] = nulls.pass(p, planes[p]->get());
    if (borderOnly)
        remove_blue_plot_EG(plane[kRed], plane[kGreen], plane[kBlue], rows, cols, nulls.pass(kMask, mask.get()));
    else
        remove_blue_plot(plane[kRed], plane[kGreen], plane[kBlue], rows, cols, nulls.pass(kMask, mask.get()),
                         plane[kSecondMask], plane[kLevel], threshold);

    for (int p = 0; p < kInputPlanes; ++p) FUZZ_CHECK(planes[p]->sameAs(*before[p]));
    if (!reads) {
        FUZZ_CHECK(mask.sameAs(maskBefore));
        return 0;
    }
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (borderOnly)
            FUZZ_CHECK(mask[i] == (isOnBorder(i, rows, cols, kClearedBorder) ? 0 : maskBefore[i]));
        else
            FUZZ_CHECK(mask[i] == maskBefore[i] || mask[i] == 0 || mask[i] == 1);
    }
    return 0;
}
