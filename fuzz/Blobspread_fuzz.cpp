// SPDX-License-Identifier: BSD-3-Clause
// Blobspread on colour images, region masks and sizes the fuzzer chooses.
#include <Blobspread.h>

#include "fuzz/fuzz_input.h"

using namespace leafkit_fuzz;

namespace {

constexpr int kMaxExcessGreen = 2 * 255;
constexpr int kMinSide = 2;

enum Pointer { kImage, kMask, kPointers };
enum Plane { kLow, kGreen, kHigh, kTop, kPlanes };

// The colour words from four byte planes, each spelled as the input chooses.
void fillColours(FuzzInput& in, HeapBlock<std::uint32_t>& image, int rows, int cols)
{
    HeapBlock<unsigned char> plane(image.size());
    for (int p = 0; p < kPlanes; ++p) {
        in.fillPixels(plane.get(), rows, cols);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] |= static_cast<std::uint32_t>(plane[i]) << (8 * p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // The sides are unsigned: a negative choice arrives as a huge width or height.
    const unsigned cols = static_cast<unsigned>(in.side(kSmallSide)), rows = static_cast<unsigned>(in.side(kSmallSide));
    const NullChoice nulls(in);
    const bool reads = cols >= kMinSide && rows >= kMinSide && !nulls.nullsAnyOf(kPointers);
    // A side beyond the fast limit makes the product beyond it too (the other side is at least 2).
    const bool sideTooLong = cols > kFastPixels || rows > kFastPixels;
    const std::int64_t pixels = sideTooLong ? std::numeric_limits<std::int64_t>::max() : std::int64_t{cols} * rows;
    const std::optional<std::size_t> blockSize = rasterBlockSize(pixels, reads, kFastPixels);
    if (!blockSize) return 0;
    const int r = static_cast<int>(rows), c = static_cast<int>(cols);

    HeapBlock<std::uint32_t> image(*blockSize);
    HeapBlock<unsigned char> mask(*blockSize);
    if (*blockSize) {
        in.fillPixels(mask.get(), r, c);
        fillColours(in, image, r, c);
    }
    const HeapBlock<std::uint32_t> imageBefore = image.copy();
    const HeapBlock<unsigned char> maskBefore = mask.copy();
    const std::int32_t mean = static_cast<std::int32_t>(
        Blobspread(nulls.pass(kImage, image.get()), nulls.pass(kMask, mask.get()), cols, rows));

    FUZZ_CHECK(image.sameAs(imageBefore));
    FUZZ_CHECK(mean >= -kMaxExcessGreen && mean <= kMaxExcessGreen);
    if (!reads) {
        FUZZ_CHECK(mean == 0);
        return 0;
    }
    // The region only grows, into candidates (0); barriers stay as they were.
    for (std::size_t i = 0; i < mask.size(); ++i)
        FUZZ_CHECK(mask[i] == maskBefore[i] || (maskBefore[i] == 0 && mask[i] == 1));
    return 0;
}
