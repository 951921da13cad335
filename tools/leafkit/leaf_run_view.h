/* SPDX-License-Identifier: BSD-3-Clause */
// What a person sees of a batch: each image's table or error in input order, whichever
// worker finishes first, a progress bar for many images, and a closing summary.
#pragma once

#include "tools/leafkit/leaf_report.h"
#include "tools/leafkit/progress_bar.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace leafkit {

class RunPresenter {
public:
    // tables: print each analysed image's table, with its warnings, on stdout; errors
    // always go to stderr, and so do warnings when there are no tables.
    RunPresenter(std::size_t imageCount, std::optional<double> pixelSizeMm, bool tables);

    // The image at index is done; shows it and every done image before it not yet shown.
    // image must stay alive and unchanged until the presenter is finished.
    void show(std::size_t index, const AnalysedImage& image);

    // Clears the progress bar, so that the summary can follow.
    void finish();

private:
    std::optional<double> pixelSizeMm_;
    bool tables_;
    ProgressBar bar_;
    std::vector<const AnalysedImage*> done_;
    std::size_t shown_ = 0;
};

// One line on stderr: images analysed, leaves found, failures, warnings, time, and where the tables went.
void printSummary(const RunReport& report, std::size_t inputErrors, const std::filesystem::path& csv,
                  const std::filesystem::path& json, double seconds);

}  // namespace leafkit
