// SPDX-License-Identifier: BSD-3-Clause
// SpineWalk on marked skeletons and sizes the fuzzer chooses.
#include <SpineWalk.h>

#include "fuzz/fuzz_input.h"

using namespace leafkit_fuzz;

namespace {

constexpr unsigned char kFirstLabel = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int width = in.side(kSmallSide), height = in.side(kSmallSide);
    const bool nullImage = in.byte() == 0xFF;
    const std::int64_t pixels = rasterPixels(width, height);
    const bool reads = fitsFramedCopy(width, height) && !nullImage;
    const std::optional<std::size_t> blockSize = rasterBlockSize(pixels, reads, kFastPixels);
    if (!blockSize) return 0;

    HeapBlock<unsigned char> image(*blockSize);
    if (*blockSize) in.fillPixels(image.get(), height, width);
    const HeapBlock<unsigned char> before = image.copy();
    FUZZ_CHECK(SpineWalk(nullImage ? nullptr : image.get(), width, height) == 1);

    // 0, 1 and 2 stay; any other pixel keeps its value or gets a label, never 0, 1 or 2.
    for (std::size_t i = 0; i < image.size(); ++i)
        FUZZ_CHECK(before[i] < kFirstLabel ? image[i] == before[i] : image[i] >= kFirstLabel);
    return 0;
}
