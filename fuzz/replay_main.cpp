// SPDX-License-Identifier: BSD-3-Clause
// Runs a fuzz target over stored inputs without libFuzzer, so that an ordinary test replays
// the seed corpus and every input that once crashed, under whatever sanitizers the build has.
// Arguments: files or folders of inputs (a folder's regular files, in name order).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsNamedBy(const fs::path& argument)
{
    if (!fs::is_directory(argument)) return {argument};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool replay(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    // A copy in a block of exactly the input's size, as libFuzzer hands it over.
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        if (!fs::exists(argv[i])) continue;  // a target with no crasher yet has no folder
        for (const fs::path& file : inputsNamedBy(argv[i])) {
            if (!replay(file)) return 1;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed without a fault\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "no input found: the seed corpus is missing\n");
        return 1;
    }
    return 0;
}
