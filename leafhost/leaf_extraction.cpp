// SPDX-License-Identifier: BSD-3-Clause
#include "leafhost/leafhost.h"

#include <velkleaf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace leafhost {
namespace {

// The seed an unseeded rand starts from: every mask is drawn as by a fresh process.
constexpr unsigned kOverviewColourSeed = 1;
// Marks per-leaf entries velkleaf did not write (a leaf without a path).
constexpr int kUnwritten = std::numeric_limits<int>::min();

// Every array has at least one entry: an empty vector's data() may be null, which
// velkleaf takes as a missing output and then writes nothing, not even the count.
struct ExtractionBuffers {
    ExtractionBuffers(int capacity, std::size_t pixels)
        : tips(2 * entries(capacity), kUnwritten), bases(2 * entries(capacity), kUnwritten),
          baseAngles(entries(capacity)), chordAngles(entries(capacity)), leafLengths(entries(capacity)),
          chordLengths(entries(capacity)), red(pixels), green(pixels), blue(pixels)
    {
    }
    static std::size_t entries(int capacity) { return std::max<std::size_t>(std::size_t(capacity), 1); }
    int leafCount = 0;
    std::vector<int> tips, bases;
    std::vector<double> baseAngles, chordAngles, leafLengths, chordLengths;
    double stemDiameter = std::numeric_limits<double>::quiet_NaN();
    std::vector<unsigned char> red, green, blue;
};

ExtractionBuffers runExtraction(const unsigned char* mask, int rows, int cols, int capacity)
{
    ExtractionBuffers b(capacity, std::size_t(rows) * std::size_t(cols));
    std::srand(kOverviewColourSeed);
    maizeSingleLeafExtraction_autoN(mask, rows, cols, &b.leafCount, b.tips.data(), b.baseAngles.data(),
                                    b.chordAngles.data(), b.bases.data(), b.leafLengths.data(), b.chordLengths.data(),
                                    &b.stemDiameter, b.red.data(), b.blue.data(), b.green.data(), false, capacity);
    return b;
}

// A leaf is traced when velkleaf wrote its tip over the unwritten mark.
std::vector<LeafRecord> leafRecords(const ExtractionBuffers& b)
{
    std::vector<LeafRecord> leaves;
    for (int i = 0; i < b.leafCount; ++i) {
        LeafRecord leaf;
        leaf.number = i + 1;
        leaf.traced = b.tips[2 * i] != kUnwritten;
        if (leaf.traced) {
            leaf.tip = {b.tips[2 * i], b.tips[2 * i + 1]};
            leaf.base = {b.bases[2 * i], b.bases[2 * i + 1]};
            leaf.baseAngle = b.baseAngles[i];
            leaf.chordAngle = b.chordAngles[i];
            leaf.leafLength = b.leafLengths[i];
            leaf.chordLength = b.chordLengths[i];
        }
        leaves.push_back(leaf);
    }
    return leaves;
}

void checkUsable(const unsigned char* mask, int rows, int cols, int initialCapacity)
{
    if (rows <= 0 || cols <= 0) throw std::invalid_argument("an empty image (no rows or no columns)");
    if (static_cast<long long>(rows) * cols > VELKLEAF_MAX_PIXELS)
        throw std::invalid_argument("too large for the leaf extraction (more than " +
                                    std::to_string(VELKLEAF_MAX_PIXELS) + " pixels)");
    if (initialCapacity < 0) throw std::invalid_argument("a negative leaf capacity");
    const std::size_t pixels = std::size_t(rows) * std::size_t(cols);
    if (std::all_of(mask, mask + pixels, [](unsigned char p) { return p == 0; }))
        throw std::invalid_argument("no plant pixels (an empty mask)");
}

}  // namespace

LeafExtraction extractLeaves(const unsigned char* mask, int rows, int cols, int initialCapacity)
{
    checkUsable(mask, rows, cols, initialCapacity);
    // No room beyond the most leaves the mask can hold: a huge capacity asked for costs nothing.
    const int room = static_cast<int>(
        std::min<long long>(initialCapacity, static_cast<long long>(rows) * cols / VELKLEAF_MIN_LEAF_BRANCH + 1));
    ExtractionBuffers b = runExtraction(mask, rows, cols, room);
    if (b.leafCount > room) b = runExtraction(mask, rows, cols, b.leafCount);
    LeafExtraction result;
    result.leaves = leafRecords(b);
    if (!std::isnan(b.stemDiameter)) result.stemDiameter = b.stemDiameter;
    result.red = std::move(b.red);
    result.green = std::move(b.green);
    result.blue = std::move(b.blue);
    return result;
}

}  // namespace leafhost
